#pragma once
// The eleven user preferences of one editor window: theme, language, window
// size, advanced pane, metering, tooltips, wheel input, keyboard-entry click,
// hover markers, granularity and GPU acceleration. Built first by the editor,
// which owns it; message thread only. Building it loads every preference from
// the platform preferences, repairs stored values out of range and stores the
// default of every missing one. A change goes through the preference's set,
// which stores it at once; nothing is notified, so the code that changes a
// preference applies its effect itself. An open window keeps what it loaded.

#include "KelLanguage.h"

#include <cstdint>
#include <map>
#include <string>

class KelUserPrefs
{
public:
    enum class Prefs : int32_t
    {
        AlwaysOpenAdvPane = 0,
        DarkMode = 1,
        Metering = 2,
        DoubleClickKeyEntry = 3,
        Scrolling = 4,
        Tooltips = 5,
        UIScale = 6,
        Language = 7,
        HoverMarkers = 8,
        Granularity = 9,
        GPUAcceleration = 10,
    };

    // 0 the maker-wide domain every product of the maker shares, 1 this product's own.
    enum class PrefScope : int32_t
    {
        makerWide = 0,
        product = 1,
    };

    enum class AlwaysOpenAdvPane : uint8_t { closedInNewInstances = 0, openInNewInstances = 1 };
    enum class DarkMode : int32_t { off = 0, on = 1, automatic = 2 };
    enum class Metering : uint8_t { disabled = 0, enabled = 1 };
    enum class DoubleClickKeyEntry : int32_t { singleClick = 0, doubleClick = 1 };
    enum class Scrolling : uint8_t { disabled = 0, enabled = 1 };
    enum class Tooltips : uint8_t { disabled = 0, enabled = 1 };
    enum class HoverMarkers : uint8_t { disabled = 0, enabled = 1 };
    enum class Granularity : int32_t { standard = 0, coarse = 1 };
    enum class GPUAcceleration : int32_t { reduced = 0, enabled = 1 };

    // What menus and the diagnostics use of every preference alike. Values are
    // passed as their integer (the language index for Language).
    class PrefBase
    {
    public:
        virtual ~PrefBase() = default;
        virtual std::string key() const = 0;
        virtual std::string title() const = 0;
        virtual std::string currentValueText() const = 0;
        virtual std::string valueText(int value) const = 0;
        virtual int defaultValue() const = 0;
    };

    using PrefMap = std::map<Prefs, PrefBase*>;

    // One preference of value type V, stored as S (int, or std::string for Language).
    template <typename V, typename S>
    class Pref : public PrefBase
    {
    public:
        PrefScope scope{0};
        V value{};

        std::string currentValueText() const override { return valueText(int(value)); }
        // Stores the scope, loads the value from the domain named by makerDomain
        // and scope (with the repairs and fallback described in the .cpp) and
        // enters the preference into map under id.
        void init(PrefScope scopeToUse, Prefs id, PrefMap& map, const std::string& makerDomain);
        // Makes newValue current and stores it at once, also when it is unchanged.
        void set(V newValue);

        // A stored value made valid; the default when it is out of range.
        virtual V fromStored(const S& stored) const = 0;
        virtual S toStored(V v) const = 0;

    private:
        std::string ownDomain() const;
        void load(const std::string& domain, bool mayFallBack, Prefs id);
        void store(const std::string& domain);

        std::string mMakerDomain;
    };

    // The six preferences whose texts are one fixed text per value.
    template <typename V>
    class ChoicePref : public Pref<V, int>
    {
    public:
        V fromStored(const int& stored) const override;
        int toStored(V v) const override { return int(v); }
    };

    class AlwaysOpenAdvPanePref final : public ChoicePref<AlwaysOpenAdvPane>
    {
    public:
        std::string key() const override { return "AlwaysOpenAdvPane"; }
        std::string title() const override { return "Advanced Pane"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 0; }
    };

    class DarkModePref final : public ChoicePref<DarkMode>
    {
    public:
        std::string key() const override { return "DarkMode"; }
        std::string title() const override { return "Dark Mode"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 2; }
    };

    class LanguagePref final : public Pref<KelLanguage::Language, std::string>
    {
    public:
        std::string key() const override { return "Language"; }
        std::string title() const override { return "Language"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return KelLanguage::None; }
        KelLanguage::Language fromStored(const std::string& stored) const override;
        std::string toStored(KelLanguage::Language v) const override;
    };

    class MeteringPref final : public ChoicePref<Metering>
    {
    public:
        std::string key() const override { return "Metering"; }
        std::string title() const override { return "Enable Metering"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 1; }
    };

    class DoubleClickKeyEntryPref final : public ChoicePref<DoubleClickKeyEntry>
    {
    public:
        std::string key() const override { return "DoubleClickKeyEntry"; }
        std::string title() const override { return "Keyboard Focus"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 0; }
    };

    class GPUAccelerationPref final : public ChoicePref<GPUAcceleration>
    {
    public:
        std::string key() const override { return "GPUAcceleration"; }
        std::string title() const override { return "GPU Acceleration"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 1; }
    };

    class ScrollingPref final : public ChoicePref<Scrolling>
    {
    public:
        std::string key() const override { return "Scrolling"; }
        std::string title() const override { return "Enable Scroll Input"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 1; }
    };

    class TooltipsPref final : public ChoicePref<Tooltips>
    {
    public:
        std::string key() const override { return "Tooltips"; }
        std::string title() const override { return "Enable Tooltips"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 1; }
    };

    class GranularityPref final : public ChoicePref<Granularity>
    {
    public:
        std::string key() const override { return "Granularity"; }
        std::string title() const override { return "Control Granularity"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 0; }
    };

    // The window scale in percent. A stored value is limited to the sizes the
    // Window Size menu offers (80 % to 200 %); one between them is kept.
    class UIScalePref final : public Pref<int, int>
    {
    public:
        static constexpr int smallestPercent = 80, largestPercent = 200;

        std::string key() const override { return "UIScale"; }
        std::string title() const override { return "Window Size"; }
        // "Standard (1.0x)", "Custom (0.9x)": the label, then the factor to the nearest tenth.
        std::string valueText(int v) const override;
        int defaultValue() const override { return 100; }
        int fromStored(const int& stored) const override
        {
            return stored < smallestPercent ? smallestPercent : stored > largestPercent ? largestPercent : stored;
        }
        int toStored(int v) const override { return v; }
    };

    class HoverMarkersPref final : public ChoicePref<HoverMarkers>
    {
    public:
        std::string key() const override { return "HoverMarkers"; }
        std::string title() const override { return "Enable Hover Markers"; }
        std::string valueText(int v) const override;
        int defaultValue() const override { return 1; }
    };

    // Loads from the maker-wide domain of this build and its product domain.
    KelUserPrefs();
    // Loads from makerDomain and makerDomain + "." + the product number; tests
    // use a domain of their own.
    explicit KelUserPrefs(const std::string& makerDomain);

    KelUserPrefs(const KelUserPrefs&) = delete;
    KelUserPrefs& operator=(const KelUserPrefs&) = delete;

    AlwaysOpenAdvPanePref alwaysOpenAdvPane;
    DarkModePref darkMode;
    LanguagePref language;
    MeteringPref metering;
    DoubleClickKeyEntryPref doubleClickKeyEntry;
    GPUAccelerationPref gpuAcceleration;
    ScrollingPref scrolling;
    TooltipsPref tooltips;
    GranularityPref granularity;
    UIScalePref uiScale;
    HoverMarkersPref hoverMarkers;

    // Every preference by id, for code that treats them alike; not owning.
    PrefMap prefs;
};
