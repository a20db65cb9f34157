/*
 * Loads, repairs and stores the preferences of one window. The constructor runs init on each
 * preference, which settles its domain, loads its value and enters it into the map. Loading turns
 * the stored form into a valid value through fromStored and writes back whatever had to be changed
 * or was missing. Later changes go through set, which writes to the same domain. The valueText
 * methods turn integer values into display text and touch no storage.
 */
#include "KelUserPrefs.h"

#include "Preferences.h"
#include "ProductConstants.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace
{
// The five on/off preferences show the text of 1 for every value but 0.
std::string onOffText(int value, const char* offText, const char* onText) { return value == 0 ? offText : onText; }
// The two-valued preferences that are not on/off show the text of 0 for every value but 1.
std::string pairText(int value, const char* text0, const char* text1) { return value == 1 ? text1 : text0; }
} // namespace

// With a maker domain "a.b" and product number "12", a product preference lives in "a.b.12" and a
// maker-wide one in "a.b".
template <typename V, typename S>
std::string KelUserPrefs::Pref<V, S>::ownDomain() const
{
    return scope == PrefScope::product ? mMakerDomain + "." + productNumber : mMakerDomain;
}

// The scope and maker domain must be set before ownDomain is called, and load relies on them too.
// Synchronizing comes last so that it follows any default or repair that load stored. The map
// keeps a pointer to this object, so the preference must not move or be destroyed while the map is
// in use.
template <typename V, typename S>
void KelUserPrefs::Pref<V, S>::init(PrefScope scopeToUse, Prefs id, PrefMap& map, const std::string& makerDomain)
{
    scope = scopeToUse;
    mMakerDomain = makerDomain;
    const std::string domain = ownDomain();
    load(domain, true, id);
    map.insert_or_assign(id, this);
    synchronizePreferences(domain);
}

// A missing value, one of the wrong type or a number beyond 32 bits counts as
// missing and gives the default, which is stored. Only AlwaysOpenAdvPane looks
// in the maker-wide domain when its product value is missing, where older
// versions kept it; a valid value found there is used but not copied, an
// invalid one is repaired into the product domain.
template <typename V, typename S>
void KelUserPrefs::Pref<V, S>::load(const std::string& domain, bool mayFallBack, Prefs id)
{
    PrefType stored(domain, key());
    S read{};
    if constexpr (std::is_same_v<S, std::string>)
        read = stored.readString();
    else
        read = stored.readInt();

    // ok tells whether the read above succeeded, so it has a meaning only after that read.
    if (stored.ok)
    {
        value = fromStored(read);
        // Converting back and comparing shows whether fromStored changed anything. A DarkMode of 7
        // becomes 2, differs from 7 and is written back; a UIScale of 250 becomes 200 and is
        // written back, while 90 stays 90 and causes no write.
        if (toStored(value) != read)
            store(ownDomain());
        return;
    }
    if (mayFallBack && id == Prefs::AlwaysOpenAdvPane && scope == PrefScope::product)
    {
        // Passing false ends the search after this second lookup. If the maker-wide value is
        // missing as well, the inner call takes the default and stores it in the product domain,
        // since store is given ownDomain and not the domain searched.
        load(mMakerDomain, false, id);
        synchronizePreferences(mMakerDomain);
        return;
    }
    // The default is an integer for each type and is cast to V; for Language, 12 becomes None and
    // is stored as the text "None".
    value = V(defaultValue());
    store(ownDomain());
}

template <typename V, typename S>
void KelUserPrefs::Pref<V, S>::store(const std::string& domain)
{
    PrefType stored(domain, key());
    if constexpr (std::is_same_v<S, std::string>)
        stored.writeString(toStored(value));
    else
        stored.writeInt(toStored(value));
}

template <typename V, typename S>
void KelUserPrefs::Pref<V, S>::set(V newValue)
{
    // The value is taken as given: fromStored runs only on loading, so callers must pass one that
    // is in range.
    value = newValue;
    const std::string domain = ownDomain();
    store(domain);
    synchronizePreferences(domain);
}

template <typename V>
V KelUserPrefs::ChoicePref<V>::fromStored(const int& stored) const
{
    // DarkMode has three values and the other choices two, so a stored 2 is valid for DarkMode,
    // while for Metering it gives the default 1. A choice with more values needs its own limit
    // here.
    const int highest = std::is_same_v<V, DarkMode> ? 2 : 1;
    return stored >= 0 && stored <= highest ? V(stored) : V(this->defaultValue());
}

// The template bodies are in this .cpp, so other files can link to set and init only for the types
// listed here. A preference with a new value type needs a line in this list, and one in the
// ChoicePref list if it derives from that.
template class KelUserPrefs::Pref<KelUserPrefs::AlwaysOpenAdvPane, int>;
template class KelUserPrefs::Pref<KelUserPrefs::DarkMode, int>;
template class KelUserPrefs::Pref<KelUserPrefs::Metering, int>;
template class KelUserPrefs::Pref<KelUserPrefs::DoubleClickKeyEntry, int>;
template class KelUserPrefs::Pref<KelUserPrefs::Scrolling, int>;
template class KelUserPrefs::Pref<KelUserPrefs::Tooltips, int>;
template class KelUserPrefs::Pref<KelUserPrefs::HoverMarkers, int>;
template class KelUserPrefs::Pref<KelUserPrefs::Granularity, int>;
template class KelUserPrefs::Pref<KelUserPrefs::GPUAcceleration, int>;
template class KelUserPrefs::Pref<KelLanguage::Language, std::string>;
template class KelUserPrefs::Pref<int, int>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::AlwaysOpenAdvPane>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::DarkMode>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::Metering>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::DoubleClickKeyEntry>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::Scrolling>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::Tooltips>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::HoverMarkers>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::Granularity>;
template class KelUserPrefs::ChoicePref<KelUserPrefs::GPUAcceleration>;

std::string KelUserPrefs::AlwaysOpenAdvPanePref::valueText(int v) const
{
    return onOffText(v, "Closed in New Instances", "Open in New Instances");
}

std::string KelUserPrefs::DarkModePref::valueText(int v) const
{
    // Any value other than 0 and 2 reads "On", not just 1.
    return v == 0 ? "Off" : v == 2 ? "Auto" : "On";
}

std::string KelUserPrefs::LanguagePref::valueText(int v) const { return KelLanguage::getName(KelLanguage::Language(v)); }

KelLanguage::Language KelUserPrefs::LanguagePref::fromStored(const std::string& stored) const
{
    // Text that matches no name gives None, whose name differs from that text, so load then
    // overwrites it with "None".
    return KelLanguage::fromName(stored);
}

// Storing the name keeps the saved text independent of the enum's numbers; renaming a language,
// however, would make saved choices fall back to None.
std::string KelUserPrefs::LanguagePref::toStored(KelLanguage::Language v) const { return KelLanguage::getName(v); }

std::string KelUserPrefs::MeteringPref::valueText(int v) const { return onOffText(v, "Disabled", "Enabled"); }

std::string KelUserPrefs::DoubleClickKeyEntryPref::valueText(int v) const
{
    return pairText(v, "Single-Click", "Double-Click");
}

std::string KelUserPrefs::GPUAccelerationPref::valueText(int v) const { return pairText(v, "Reduced", "Enabled"); }

std::string KelUserPrefs::ScrollingPref::valueText(int v) const { return onOffText(v, "Disabled", "Enabled"); }

std::string KelUserPrefs::TooltipsPref::valueText(int v) const { return onOffText(v, "Disabled", "Enabled"); }

std::string KelUserPrefs::GranularityPref::valueText(int v) const { return pairText(v, "Standard", "Coarse"); }

std::string KelUserPrefs::HoverMarkersPref::valueText(int v) const { return onOffText(v, "Disabled", "Enabled"); }

std::string KelUserPrefs::UIScalePref::valueText(int v) const
{
    // Labels need an exact match, so a size between two menu entries, such as 90 or 110, is
    // "Custom".
    const char* label = v == 80    ? "Small"
                        : v == 100 ? "Standard"
                        : v == 120 ? "Large"
                        : v == 140 ? "Extra Large"
                        : v == 200 ? "XXL"
                                   : "Custom";
    // The factor to the nearest tenth, in single precision.
    const float tenths = std::round(float(v) / 100.0f / 0.1f);
    // A value of 125 gives 12.5 tenths, which std::round takes away from zero to 13, so the text
    // is "Custom (1.3x)". The buffer has ample room, as the largest int gives eight digits before
    // the point.
    char factor[64];
    std::snprintf(factor, sizeof factor, "%.1f", double(tenths * 0.1f));
    return std::string(label) + " (" + factor + "x)";
}

KelUserPrefs::KelUserPrefs() : KelUserPrefs(makePreferencesAppID("")) {}

KelUserPrefs::KelUserPrefs(const std::string& makerDomain)
{
    // By now all members are constructed, so the virtual calls inside init reach the final
    // classes. A preference left out of this list would keep the zero value of its type instead of
    // its default and be missing from prefs.
    alwaysOpenAdvPane.init(PrefScope::product, Prefs::AlwaysOpenAdvPane, prefs, makerDomain);
    darkMode.init(PrefScope::makerWide, Prefs::DarkMode, prefs, makerDomain);
    doubleClickKeyEntry.init(PrefScope::makerWide, Prefs::DoubleClickKeyEntry, prefs, makerDomain);
    gpuAcceleration.init(PrefScope::makerWide, Prefs::GPUAcceleration, prefs, makerDomain);
    language.init(PrefScope::makerWide, Prefs::Language, prefs, makerDomain);
    metering.init(PrefScope::makerWide, Prefs::Metering, prefs, makerDomain);
    scrolling.init(PrefScope::makerWide, Prefs::Scrolling, prefs, makerDomain);
    tooltips.init(PrefScope::makerWide, Prefs::Tooltips, prefs, makerDomain);
    // Like the advanced pane, the window size is kept per product; the remaining preferences are
    // shared across the maker's products.
    uiScale.init(PrefScope::product, Prefs::UIScale, prefs, makerDomain);
    hoverMarkers.init(PrefScope::makerWide, Prefs::HoverMarkers, prefs, makerDomain);
    granularity.init(PrefScope::makerWide, Prefs::Granularity, prefs, makerDomain);
}
