/*
 * Two layers stand behind each HarfBuzz font: an immutable face made once and stored in the
 * typeface, and a font built on it with scale and variation coordinates, kept in a process-wide
 * map by typeface id. A lookup tries the map first and builds only on a miss. The map owns one
 * reference to each font and callers receive their own, so purging or forgetting an entry does not
 * disturb shaping in progress.
 */
#include "text/HarfBuzzCache.h"

#include <mutex>
#include <unordered_map>

#include "text/TypefaceImpl.h"

namespace mrv::skia::text {
namespace {

struct Cache {
    std::mutex mutex;
    std::unordered_map<SkTypefaceID, hb_font_t*> fonts;
};

Cache& cache() {
    static Cache* instance = new Cache;  // never destroyed: typefaces may outlive statics
    return *instance;
}

void releaseBytes(void* user) { delete static_cast<FontBytes*>(user); }

}  // namespace

hb_face_t* harfBuzzFaceOf(const SkTypeface& typeface) {
    SkTypeface::Impl& impl = TypefaceAccess::mutableImpl(typeface);
    std::call_once(impl.harfBuzzFaceOnce, [&impl] {
        if (!impl.face || !impl.bytes) {
            // Takes a reference even on HarfBuzz's shared empty face, so harfBuzzFace owns one in
            // both cases.
            impl.harfBuzzFace = hb_face_reference(hb_face_get_empty());
            return;
        }
        // The blob keeps the bytes alive for as long as HarfBuzz holds them.
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(impl.bytes->data()),
                                         unsigned(impl.bytes->size()), HB_MEMORY_MODE_READONLY,
                                         new FontBytes(impl.bytes), &releaseBytes);
        impl.harfBuzzFace = hb_face_create(blob, unsigned(impl.faceIndex));
        // The face holds its own reference to the blob, so this one can go at once.
        hb_blob_destroy(blob);
        hb_face_make_immutable(impl.harfBuzzFace);
    });
    return impl.harfBuzzFace;
}

namespace {

hb_font_t* createFont(const SkTypeface& typeface) {
    const SkTypeface::Impl& impl = TypefaceAccess::impl(typeface);
    if (!impl.face || !impl.bytes) return hb_font_reference(hb_font_get_empty());
    hb_face_t* face = harfBuzzFaceOf(typeface);
    hb_font_t* font = hb_font_create(face);
    // With 1000 units per em the scale is 64000, so an advance of 500 font units comes back as
    // 32000. At size 20, harfBuzzScale gives 20 / 64000, which makes it 10 pixels.
    const int scale = impl.unitsPerEm * kHarfBuzzUnitsPerFontUnit;
    hb_font_set_scale(font, scale, scale);
    if (!impl.axes.empty()) {
        std::vector<hb_variation_t> variations;
        // The two arrays run in parallel, so coordinates needs a value for each axis.
        for (size_t i = 0; i < impl.axes.size(); ++i) variations.push_back({impl.axes[i].tag, impl.coordinates[i]});
        hb_font_set_variations(font, variations.data(), unsigned(variations.size()));
    }
    hb_font_make_immutable(font);
    return font;
}

}  // namespace

HarfBuzzFont harfBuzzFontFor(const SkTypeface& typeface) {
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto found = c.fonts.find(typeface.uniqueID()); found != c.fonts.end())
            return HarfBuzzFont(hb_font_reference(found->second));
    }
    // Built outside the lock; a racing thread's copy is simply dropped.
    hb_font_t* font = createFont(typeface);
    std::lock_guard lock(c.mutex);
    auto [entry, inserted] = c.fonts.emplace(typeface.uniqueID(), font);
    if (!inserted) hb_font_destroy(font);
    return HarfBuzzFont(hb_font_reference(entry->second));
}

float harfBuzzScale(const SkTypeface& typeface, float size) {
    const int upem = TypefaceAccess::impl(typeface).unitsPerEm;
    return size / float(upem * kHarfBuzzUnitsPerFontUnit);
}

void purgeHarfBuzzFonts() {
    Cache& c = cache();
    std::unordered_map<SkTypefaceID, hb_font_t*> dropped;
    {
        std::lock_guard lock(c.mutex);
        // Swapping keeps the lock short: the fonts are destroyed after it is released.
        dropped.swap(c.fonts);
    }
    for (auto& [id, font] : dropped) hb_font_destroy(font);
}

void forgetHarfBuzzFont(SkTypefaceID id) {
    Cache& c = cache();
    hb_font_t* font = nullptr;
    {
        std::lock_guard lock(c.mutex);
        auto found = c.fonts.find(id);
        if (found == c.fonts.end()) return;
        font = found->second;
        c.fonts.erase(found);
    }
    hb_font_destroy(font);
}

}  // namespace mrv::skia::text
