/*
 * Opens font bytes with FreeType and serves a typeface's facts, character mapping, outlines and
 * colour bitmaps from the result. The file, data and clone factories go through openFace, which
 * validates the face, applies variation coordinates, fixes its size and fills an Impl that
 * TypefaceAccess::make wraps. Style and metrics are then read from that Impl without a lock, while
 * glyphOutline and colourGlyph hold faceMutex because they load into the face's one glyph slot and
 * fill caches. Characters are mapped to glyphs by HarfBuzz, not by the FreeType face.
 */
#include "core/SkTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

#include "core/SkData.h"
#include "core/SkFontMgr.h"
#include "core/SkString.h"
#include "text/HarfBuzzCache.h"
#include "text/TypefaceImpl.h"
#include "text/Utf.h"

namespace mrv::skia::text {
namespace {

// FreeType allows faces of one library to be used on different threads, but
// creating and destroying faces must be serialised.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Initialised once, on first use. A failed start is remembered as null and not retried, and
// openFace then refuses every font.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) created = nullptr;
        return created;
    }();
    return lib;
}

// Relaxed increments are enough for this counter, since an id only has to differ from the others
// and orders no other memory.
std::atomic<uint32_t> nextTypefaceId{1};

// Larger files are refused rather than read whole into memory.
constexpr std::streamoff kMaxFontFileBytes = 512LL << 20;

float fromFixed(FT_Fixed v) { return float(double(v) / 65536.0); }
// FreeType's 16.16 fixed point: a weight of 400 becomes 26214400. Going through double keeps low
// bits that a float's 24-bit mantissa would lose.
FT_Fixed toFixed(float v) { return FT_Fixed(std::lround(double(v) * 65536.0)); }

// Needs impl.face open and impl.coordinates filled, one per axis, so openFace calls it last.
// Static facts from the OS/2 table or the style flags come first, and the axis values then
// override or extend them.
SkFontStyle styleOf(const SkTypeface::Impl& impl) {
    int weight = SkFontStyle::kNormal_Weight;
    int width = SkFontStyle::kNormal_Width;
    auto slant = SkFontStyle::kUpright_Slant;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(impl.face, FT_SFNT_OS2))) {
        // FreeType marks a missing OS/2 table with version 0xFFFF, so its fields must not be read
        // then. A zero weight or width class counts as unset and keeps the normal value.
        if (os2->version != 0xFFFF) {
            if (os2->usWeightClass > 0) weight = os2->usWeightClass;
            if (os2->usWidthClass > 0) width = os2->usWidthClass;
        }
    } else if (impl.face->style_flags & FT_STYLE_FLAG_BOLD) {
        weight = SkFontStyle::kBold_Weight;
    }
    if (impl.face->style_flags & FT_STYLE_FLAG_ITALIC) slant = SkFontStyle::kItalic_Slant;
    // A variable font's style follows its axes.
    for (size_t i = 0; i < impl.axes.size(); ++i) {
        const float v = impl.coordinates[i];
        switch (impl.axes[i].tag) {
            case SkSetFourByteTag('w', 'g', 'h', 't'): weight = int(std::lround(v)); break;
            case SkSetFourByteTag('s', 'l', 'n', 't'):
                // A slant only lifts an upright face to oblique. A face already flagged italic
                // stays italic, whatever its slnt value.
                if (v != 0 && slant == SkFontStyle::kUpright_Slant) slant = SkFontStyle::kOblique_Slant;
                break;
            case SkSetFourByteTag('i', 't', 'a', 'l'):
                if (v >= 0.5f) slant = SkFontStyle::kItalic_Slant;
                break;
            default: break;
        }
    }
    return {weight, width, slant};
}

// State passed through FreeType's void pointer while one glyph is decomposed. FreeType reports
// where a contour starts but not where it ends, so open records that a contour still has to be
// closed.
struct OutlineSink {
    SkPath* path;
    bool open = false;
};

// Turns 26.6 fixed point into font units. This holds because openFace sizes an outline face at one
// pixel per unit: a coordinate of 44800 is 700 units.
float units(FT_Pos v) { return float(v) / 64.0f; }

int moveTo(const FT_Vector* to, void* user) {
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->open) sink->path->close();
    // FreeType's y points up and the path's y points down, hence the negated y here and in the
    // other callbacks. Returning 0 lets the decomposition go on.
    sink->path->moveTo(units(to->x), -units(to->y));
    sink->open = true;
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    static_cast<OutlineSink*>(user)->path->lineTo(units(to->x), -units(to->y));
    return 0;
}
int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<OutlineSink*>(user)->path->quadTo(units(c->x), -units(c->y), units(to->x), -units(to->y));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<OutlineSink*>(user)->path->cubicTo(units(c1->x), -units(c1->y), units(c2->x), -units(c2->y),
                                                   units(to->x), -units(to->y));
    return 0;
}

// Bounded so a long session over many scripts does not grow without end.
constexpr size_t kMaxCachedOutlines = 4096;
constexpr size_t kMaxCachedColourGlyphs = 256;

}  // namespace

// Returns null on any failure; the half-built Impl then closes its own face. No faceMutex is
// needed here because no other thread can see the Impl yet.
std::unique_ptr<SkTypeface::Impl> openFace(FontBytes bytes, int faceIndex, const std::vector<float>* coordinates) {
    if (!bytes || bytes->empty() || faceIndex < 0 || !library()) return nullptr;
    auto impl = std::make_unique<SkTypeface::Impl>();
    {
        // The lock ends with this block. A later early return destroys impl, and its destructor
        // takes the same non-recursive mutex, so holding it longer would deadlock.
        std::lock_guard lock(libraryMutex());
        if (FT_New_Memory_Face(library(), bytes->data(), FT_Long(bytes->size()), faceIndex, &impl->face) != 0) {
            impl->face = nullptr;
            return nullptr;
        }
    }
    // FreeType reads from this memory without copying it, so the Impl must own the bytes for as
    // long as the face is open.
    impl->bytes = std::move(bytes);
    // Only the face number is kept, without the named instance: index 0x20001 opens instance 2 of
    // face 1 and stores 1. The instance survives as the coordinates read below.
    impl->faceIndex = faceIndex & 0xFFFF;
    FT_Face face = impl->face;
    // Besides outline fonts, colour emoji fonts whose glyphs are bitmaps
    // (strikes of fixed size, scaled when drawn); their em comes from the head table.
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const bool colourBitmaps = !FT_IS_SCALABLE(face) && FT_HAS_COLOR(face) && FT_HAS_FIXED_SIZES(face) && head;
    if (!(FT_IS_SCALABLE(face) || colourBitmaps)) return nullptr;
    impl->unitsPerEm = colourBitmaps ? head->Units_Per_EM : face->units_per_EM;
    // Also keeps zero out of unitsPerEm, which sets the character size below.
    if (impl->unitsPerEm < 16 || impl->unitsPerEm > 16384) return nullptr;

    impl->glyphCount = int(face->num_glyphs);
    impl->fixedPitch = FT_IS_FIXED_WIDTH(face);
    impl->family = face->family_name ? face->family_name : "";
    if (colourBitmaps) {
        impl->xMin = head->xMin, impl->yMin = head->yMin;
        impl->xMax = head->xMax, impl->yMax = head->yMax;
    } else {
        impl->xMin = int(face->bbox.xMin), impl->yMin = int(face->bbox.yMin);
        impl->xMax = int(face->bbox.xMax), impl->yMax = int(face->bbox.yMax);
    }
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        impl->averageCharWidth = os2->xAvgCharWidth;
    }

    FT_MM_Var* mm = nullptr;
    if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &mm) == 0 && mm) {
        std::vector<FT_Fixed> current(mm->num_axis);
        // The current position is asked for because a named instance starts away from the axis
        // defaults. If FreeType can't tell, the defaults stand in.
        const bool haveCurrent =
            FT_Get_Var_Design_Coordinates(face, FT_UInt(current.size()), current.data()) == 0;
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
            const FT_Var_Axis& a = mm->axis[i];
            impl->axes.push_back({SkFourByteTag(a.tag), fromFixed(a.minimum), fromFixed(a.def),
                                  fromFixed(a.maximum)});
            impl->coordinates.push_back(haveCurrent ? fromFixed(current[i]) : fromFixed(a.def));
        }
        // FreeType allocated the axis description, so it has to be released through the library
        // once the axes are copied.
        FT_Done_MM_Var(library(), mm);
        // A list whose length doesn't match the axis count is ignored as a whole, leaving the face
        // at its own position.
        if (coordinates && coordinates->size() == impl->axes.size()) {
            impl->coordinates = *coordinates;
            std::vector<FT_Fixed> fixed;
            for (float v : impl->coordinates) fixed.push_back(toFixed(v));
            FT_Set_Var_Design_Coordinates(face, FT_UInt(fixed.size()), fixed.data());
        }
    }
    if (colourBitmaps) {
        // The largest strike: scaled down when drawn, it stays sharp at 200 %.
        int strike = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (face->available_sizes[i].y_ppem > face->available_sizes[strike].y_ppem) strike = i;
        // y_ppem is in 26.6 pixels, so 64 means one pixel. Refusing smaller strikes keeps
        // bitmapPixelsPerEm at 1 or more, which matters because colourGlyph divides by it and 0
        // marks an outline font.
        if (FT_Select_Size(face, strike) != 0 || face->available_sizes[strike].y_ppem < 64) return nullptr;
        impl->bitmapPixelsPerEm = float(face->available_sizes[strike].y_ppem) / 64.0f;
    } else if (FT_Set_Char_Size(face, 0, FT_F26Dot6(impl->unitsPerEm) * 64, 72, 72) != 0) {
        // One pixel per font unit: outlines come back in 26.6 font units.
        return nullptr;
    }
    impl->style = styleOf(*impl);
    return impl;
}

// Answers from the cache when it can, otherwise loads and decomposes the glyph. The typeface is
// const to callers, yet the face and cache change underneath, so everything from the lookup on
// runs under faceMutex.
bool glyphOutline(const SkTypeface& typeface, SkGlyphID glyph, SkPath* outline) {
    SkTypeface::Impl& impl = TypefaceAccess::mutableImpl(typeface);
    outline->reset();
    if (!impl.face || glyph >= impl.glyphCount) return false;
    std::lock_guard lock(impl.faceMutex);
    if (auto found = impl.outlines.find(glyph); found != impl.outlines.end()) {
        // A cached nullopt means an earlier load gave no outline, as for a space, so the glyph
        // isn't loaded again.
        if (!found->second) return false;
        *outline = *found->second;
        return true;
    }
    std::optional<SkPath> result;
    // Unhinted, so the points keep the design's own coordinates and can be scaled to any size.
    if (FT_Load_Glyph(impl.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        impl.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && impl.face->glyph->outline.n_contours > 0) {
        SkPath path;
        OutlineSink sink{&path};
        FT_Outline_Funcs funcs{&moveTo, &lineTo, &conicTo, &cubicTo, 0, 0};
        if (FT_Outline_Decompose(&impl.face->glyph->outline, &funcs, &sink) == 0) {
            // The last contour has no following moveTo to close it.
            if (sink.open) path.close();
            result = std::move(path);
        }
    }
    // The whole cache is dropped when full, so no usage order has to be tracked. This must come
    // before the insertion, or the new entry would go too.
    if (impl.outlines.size() >= kMaxCachedOutlines) impl.outlines.clear();
    impl.outlines.emplace(glyph, result);
    if (!result) return false;
    *outline = *result;
    return true;
}

// The result is shared, so a caller's bitmap stays valid after the cache is cleared. Outline fonts
// return early because their bitmapPixelsPerEm is 0.
std::shared_ptr<const ColourGlyph> colourGlyph(const SkTypeface& typeface, SkGlyphID glyph) {
    SkTypeface::Impl& impl = TypefaceAccess::mutableImpl(typeface);
    if (!impl.face || impl.bitmapPixelsPerEm <= 0 || glyph >= impl.glyphCount) return nullptr;
    std::lock_guard lock(impl.faceMutex);
    if (auto found = impl.colourGlyphs.find(glyph); found != impl.colourGlyphs.end()) return found->second;
    std::shared_ptr<ColourGlyph> result;
    const FT_GlyphSlot slot = impl.face->glyph;
    // The slot belongs to the face and the next load overwrites it, so its pixels are copied
    // before the lock is released. Asking for a pitch of at least width × 4 also rejects negative
    // pitches, whose rows run bottom up.
    if (FT_Load_Glyph(impl.face, glyph, FT_LOAD_COLOR) == 0 && slot->format == FT_GLYPH_FORMAT_BITMAP &&
        slot->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA && slot->bitmap.width > 0 && slot->bitmap.rows > 0 &&
        slot->bitmap.width <= 1024 && slot->bitmap.rows <= 1024 && slot->bitmap.pitch >= int(slot->bitmap.width) * 4) {
        result = std::make_shared<ColourGlyph>();
        result->width = int(slot->bitmap.width);
        result->height = int(slot->bitmap.rows);
        // Stored in ems so that drawing can scale to any text size: a left bearing of 32 pixels in
        // a 128-pixel strike is 0.25.
        result->left = float(slot->bitmap_left) / impl.bitmapPixelsPerEm;
        result->top = float(slot->bitmap_top) / impl.bitmapPixelsPerEm;
        result->pixelsPerEm = impl.bitmapPixelsPerEm;
        // FreeType's BGRA is premultiplied, in the byte order of Cairo's ARGB32 on this machine.
        const size_t row = size_t(result->width) * 4;
        result->pixels.resize(row * size_t(result->height));
        for (int y = 0; y < result->height; ++y)
            std::memcpy(result->pixels.data() + row * size_t(y), slot->bitmap.buffer + ptrdiff_t(y) * slot->bitmap.pitch,
                        row);
    }
    // Bitmaps are large: fewer of them are kept than outlines.
    if (impl.colourGlyphs.size() >= kMaxCachedColourGlyphs) impl.colourGlyphs.clear();
    // A null result is stored too, so a glyph without a usable bitmap isn't loaded at every
    // request.
    impl.colourGlyphs.emplace(glyph, result);
    return result;
}

bool hasColourBitmaps(const SkTypeface& typeface) { return TypefaceAccess::impl(typeface).bitmapPixelsPerEm > 0; }

// Unlike MakeFromFile, accepts indices above 0xFFFF, which is how a named instance is chosen.
sk_sp<SkTypeface> loadTypefaceFile(const char* path, int faceIndex) {
    if (!path || !*path) return nullptr;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return nullptr;
    // The stream was opened at its end, so the position is the file size. A failed tellg gives -1
    // and is caught by the next test.
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > kMaxFontFileBytes) return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes->data()), size)) return nullptr;
    auto impl = openFace(std::move(bytes), faceIndex, nullptr);
    return impl ? TypefaceAccess::make(std::move(impl)) : nullptr;
}

}  // namespace mrv::skia::text

using namespace mrv::skia::text;

// The body runs before the members are destroyed, so the font bytes are still alive while both
// faces are released.
SkTypeface::Impl::~Impl() {
    if (harfBuzzFace) hb_face_destroy(harfBuzzFace);
    if (face) {
        std::lock_guard lock(libraryMutex());
        FT_Done_Face(face);
    }
}

SkTypeface::SkTypeface(std::unique_ptr<Impl> impl)
    : fImpl(std::move(impl)), fUniqueID(nextTypefaceId.fetch_add(1, std::memory_order_relaxed)) {}

SkTypeface::~SkTypeface() { forgetHarfBuzzFont(fUniqueID); }

sk_sp<SkTypeface> SkTypeface::MakeFromFile(const char path[], int index) {
    if (index < 0 || index > 0xFFFF) return nullptr;
    return loadTypefaceFile(path, index);
}

sk_sp<SkTypeface> SkTypeface::MakeFromData(sk_sp<SkData> data, int index) {
    if (!data || data->size() == 0) return nullptr;
    const auto* begin = static_cast<const uint8_t*>(data->data());
    auto bytes = std::make_shared<std::vector<uint8_t>>(begin, begin + data->size());
    if (index < 0 || index > 0xFFFF) return nullptr;
    auto impl = openFace(std::move(bytes), index, nullptr);
    return impl ? TypefaceAccess::make(std::move(impl)) : nullptr;
}

sk_sp<SkTypeface> SkTypeface::MakeDefault() {
    // Looked up once and then shared. Without a font from the manager, the empty typeface takes
    // its place, so callers don't get null.
    static const sk_sp<SkTypeface> defaultFace = [] {
        sk_sp<SkTypeface> face = SkFontMgr::RefDefault()->legacyMakeTypeface(nullptr, SkFontStyle());
        return face ? face : MakeEmpty();
    }();
    return defaultFace;
}

sk_sp<SkTypeface> SkTypeface::MakeEmpty() {
    static const sk_sp<SkTypeface> empty = TypefaceAccess::make(std::make_unique<Impl>());
    return empty;
}

// Returns this typeface itself when the arguments change nothing, and otherwise opens a second
// face on the same shared bytes. The empty typeface has nothing to vary and returns itself.
sk_sp<SkTypeface> SkTypeface::makeClone(const SkFontArguments& args) const {
    if (!fImpl->face) return sk_ref_sp(this);
    const int index = args.getCollectionIndex();
    const bool sameFace = index == fImpl->faceIndex;
    std::unique_ptr<Impl> base;
    if (!sameFace) {
        // Opened only to learn the other face's axes and starting coordinates, which may differ
        // from this one's. The clone itself is opened below, once the coordinates are settled.
        base = openFace(fImpl->bytes, index, nullptr);
        if (!base) return nullptr;
    }
    const Impl& from = sameFace ? *fImpl : *base;
    std::vector<float> coordinates = from.coordinates;
    const auto position = args.getVariationDesignPosition();
    bool changed = !sameFace;
    if (position.coordinates && position.coordinateCount > 0) {
        for (int c = 0; c < position.coordinateCount; ++c) {
            const auto& wanted = position.coordinates[c];
            // NaN would pass through std::clamp unchanged, so non-finite values are dropped first.
            if (!std::isfinite(wanted.value)) continue;
            for (size_t a = 0; a < from.axes.size(); ++a) {
                if (from.axes[a].tag != wanted.axis) continue;
                // A weight of 1000 on an axis from 100 to 900 becomes 900. Tags the font lacks are
                // ignored, and if a tag is repeated the last value wins.
                const float v = std::clamp(wanted.value, from.axes[a].minimum, from.axes[a].maximum);
                if (v != coordinates[a]) changed = true;
                coordinates[a] = v;
            }
        }
    }
    if (!changed) return sk_ref_sp(this);
    auto impl = openFace(fImpl->bytes, index, &coordinates);
    return impl ? TypefaceAccess::make(std::move(impl)) : nullptr;
}

bool SkTypeface::Equal(const SkTypeface* a, const SkTypeface* b) {
    if (a == b) return true;
    return a && b && a->uniqueID() == b->uniqueID();
}

SkFontStyle SkTypeface::fontStyle() const { return fImpl->style; }
bool SkTypeface::isFixedPitch() const { return fImpl->fixedPitch; }

void SkTypeface::getFamilyName(SkString* name) const {
    if (name) name->set(fImpl->family.c_str());
}

int SkTypeface::countGlyphs() const { return fImpl->glyphCount; }
// The empty typeface reports 0 here, although its Impl holds 1000.
int SkTypeface::getUnitsPerEm() const { return fImpl->face ? fImpl->unitsPerEm : 0; }
int SkTypeface::getCollectionIndex() const { return fImpl->faceIndex; }

SkGlyphID SkTypeface::unicharToGlyph(SkUnichar unichar) const {
    SkGlyphID glyph = 0;
    unicharsToGlyphs(&unichar, 1, &glyph);
    return glyph;
}

// The HarfBuzz font is fetched once for the whole batch, so one call for many characters is
// cheaper than many calls to unicharToGlyph. Negative characters, unmapped ones and glyphs beyond
// 16 bits all give glyph 0.
void SkTypeface::unicharsToGlyphs(const SkUnichar unichars[], int count, SkGlyphID glyphs[]) const {
    if (!unichars || !glyphs || count <= 0) return;
    const HarfBuzzFont font = harfBuzzFontFor(*this);
    for (int i = 0; i < count; ++i) {
        hb_codepoint_t glyph = 0;
        const bool found = unichars[i] >= 0 && hb_font_get_nominal_glyph(font.get(), hb_codepoint_t(unichars[i]), &glyph);
        glyphs[i] = found && glyph <= 0xFFFF ? SkGlyphID(glyph) : 0;
    }
}

// Returns the full glyph count even when fewer fit: three characters with room for two write two
// glyphs and return 3. A null glyphs pointer therefore just measures. Malformed text gives 0.
int SkTypeface::textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                             int maxGlyphCount) const {
    if (encoding == SkTextEncoding::kGlyphID) {
        if (!text || byteLength % 2 || byteLength / 2 > size_t(INT32_MAX)) return 0;
        const int count = int(byteLength / 2);
        if (glyphs && maxGlyphCount > 0)
            std::memcpy(glyphs, text, size_t(std::min(count, maxGlyphCount)) * sizeof(SkGlyphID));
        return count;
    }
    std::vector<SkUnichar> unichars;
    if (!decodeText(text, byteLength, encoding, unichars) || unichars.size() > size_t(INT32_MAX)) return 0;
    const int count = int(unichars.size());
    if (glyphs && maxGlyphCount > 0) unicharsToGlyphs(unichars.data(), std::min(count, maxGlyphCount), glyphs);
    return count;
}

// Writes all axes or none. A caller can pass null to learn the count, then call again with enough
// room.
int SkTypeface::getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coordinates[],
                                           int coordinateCount) const {
    const int axisCount = int(fImpl->axes.size());
    if (coordinates && coordinateCount >= axisCount) {
        for (int i = 0; i < axisCount; ++i) coordinates[i] = {fImpl->axes[i].tag, fImpl->coordinates[i]};
    }
    return axisCount;
}
