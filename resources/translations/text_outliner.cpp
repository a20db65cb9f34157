// Build-time tool: turns the text placeholders of a drawing skeleton into
// vector outlines, shaped through our 2D layer (HarfBuzz with bidi), so Arabic
// letters join and Hebrew and Arabic runs read right to left. Writes the
// finished document as a gzip stream without a time stamp, so the output
// depends on its inputs alone.
//
// Usage: mrv_text_outliner SKELETON.json OUTPUT.json.gz
//
// A placeholder is an object {"shape-text": {...}} anywhere in the skeleton:
//   text, font (path), rtl (bool), rect [x, y, w, h], size, weight, align
//   ("left", "centre", "right"), fallback (path of the face for characters the
//   font lacks, e.g. Latin letters inside Japanese), lang, capHeight (of the Latin face at size 1, so
//   every language sits on the English baseline), tag and paints (the
//   element's "default" and "dark" variants).
// It becomes one element: the outlines, with bounds [left, y, width, h].
// Text wider than its rectangle is set smaller until it fits.
// Single-threaded; owns everything it reads.

#include "core/SkData.h"
#include "core/SkFont.h"
#include "core/SkFontArguments.h"
#include "core/SkPath.h"
#include "core/SkTypeface.h"
#include "modules/skshaper/SkShaper.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using nlohmann::json;

namespace
{
struct Glyph
{
    SkFont font;
    SkGlyphID id;
    SkPoint position;
};

// Collects the glyphs of one line in visual order.
class GlyphCollector final : public SkShaper::RunHandler
{
public:
    std::vector<Glyph> glyphs;
    float advance = 0;

    void beginLine() override {}
    void runInfo(const RunInfo&) override {}
    void commitRunInfo() override {}
    Buffer runBuffer(const RunInfo& info) override
    {
        mIds.assign(info.glyphCount, 0);
        mPositions.assign(info.glyphCount, SkPoint{0, 0});
        return {mIds.data(), mPositions.data(), nullptr, nullptr, SkPoint{advance, 0}};
    }
    void commitRunBuffer(const RunInfo& info) override
    {
        for (size_t i = 0; i < mIds.size(); ++i)
            glyphs.push_back({info.fFont, mIds[i], mPositions[i]});
        advance += info.fAdvance.fX;
    }
    void commitLine() override {}

private:
    std::vector<SkGlyphID> mIds;
    std::vector<SkPoint> mPositions;
};

// Runs of the text by face: the language's face where it has the character,
// else the fallback face, so mixed text never draws missing-glyph boxes and
// never depends on which system fonts are installed.
class FallbackRuns final : public SkShaper::FontRunIterator
{
public:
    FallbackRuns(const std::string& text, const SkFont& primary, const SkFont& fallback)
        : mPrimary(primary), mFallback(fallback)
    {
        size_t i = 0;
        while (i < text.size())
        {
            const auto byte = uint8_t(text[i]);
            const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            SkUnichar c = length == 1 ? byte : byte & (0xFF >> (length + 1));
            for (size_t k = 1; k < length && i + k < text.size(); ++k)
                c = (c << 6) | (uint8_t(text[i + k]) & 0x3F);
            const bool usePrimary = primary.unicharToGlyph(c) != 0 || fallback.unicharToGlyph(c) == 0;
            i = std::min(text.size(), i + length);
            if (mRuns.empty() || mRuns.back().second != usePrimary)
                mRuns.push_back({i, usePrimary});
            else
                mRuns.back().first = i;
        }
    }
    // Before the first consume there is no current run: it ends at 0 in the primary face.
    void consume() override { ++mCurrent; }
    size_t endOfCurrentRun() const override { return mCurrent == 0 ? 0 : mRuns.at(mCurrent - 1).first; }
    bool atEnd() const override { return mCurrent >= mRuns.size(); }
    const SkFont& currentFont() const override
    {
        return mCurrent == 0 || mRuns.at(mCurrent - 1).second ? mPrimary : mFallback;
    }

private:
    SkFont mPrimary, mFallback;
    std::vector<std::pair<size_t, bool>> mRuns; // (end byte, primary face?)
    size_t mCurrent = 0;
};

double rounded(float v)
{
    return std::round(double(v) * 1000.0) / 1000.0;
}

class Outliner
{
public:
    json element(const json& job)
    {
        const std::string text = job.at("text");
        const float nominal = job.at("size");
        const auto rect = job.at("rect").get<std::vector<float>>();
        const float x = rect.at(0), y = rect.at(1), w = rect.at(2), h = rect.at(3);
        const auto typeface = typefaceFor(job.at("font"), job.at("weight"));
        const auto fallback = typefaceFor(job.at("fallback"), job.at("weight"));
        const std::string language = job.at("lang");

        float size = nominal;
        GlyphCollector line = shape(text, typeface, fallback, size, job.at("rtl"), language);
        if (w > 0 && line.advance > w)
        {
            size = nominal * w / line.advance;
            line = shape(text, typeface, fallback, size, job.at("rtl"), language);
        }
        const std::string align = job.at("align");
        const float left = align == "centre" ? x + (w - line.advance) / 2 : align == "right" ? x + w - line.advance : x;
        // The English baseline at the nominal size, so a smaller fallback size stays on it.
        const float baseline = y + (h + float(job.at("capHeight")) * nominal) / 2;

        json points = json::array(), verbs = json::array();
        for (const Glyph& g : line.glyphs)
        {
            SkPath path;
            if (!g.font.getPath(g.id, &path))
                continue;
            appendPath(path, left + g.position.fX, baseline + g.position.fY, points, verbs);
        }
        json e = {{"tag", job.at("tag")}};
        for (auto& [key, value] : job.at("paints").items())
            e[key] = value;
        e["sk_pts"] = std::move(points);
        e["sk_verbs"] = std::move(verbs);
        e["bounds"] = {rounded(left), rounded(y), rounded(line.advance), rounded(h)};
        return e;
    }

private:
    std::map<std::string, sk_sp<SkTypeface>> mFiles;
    std::unique_ptr<SkShaper> mShaper = SkShaper::Make();

    sk_sp<SkTypeface> typefaceFor(const std::string& path, float weight)
    {
        auto& file = mFiles[path];
        if (!file)
            file = SkTypeface::MakeFromFile(path.c_str());
        if (!file)
            throw std::runtime_error("no font at " + path);
        const SkFontArguments::VariationPosition::Coordinate wght{SkSetFourByteTag('w', 'g', 'h', 't'), weight};
        SkFontArguments arguments;
        arguments.setVariationDesignPosition({&wght, 1});
        return file->makeClone(arguments);
    }

    static SkFont fontAt(const sk_sp<SkTypeface>& typeface, float size)
    {
        SkFont font(typeface, size);
        font.setHinting(SkFontHinting::kNone);
        font.setSubpixel(true);
        font.setLinearMetrics(true);
        return font;
    }

    GlyphCollector shape(const std::string& text, const sk_sp<SkTypeface>& typeface,
                         const sk_sp<SkTypeface>& fallback, float size, bool rtl, const std::string& language) const
    {
        FallbackRuns fonts(text, fontAt(typeface, size), fontAt(fallback, size));
        const auto bidi = SkShaper::MakeBiDiRunIterator(text.data(), text.size(), rtl ? 1 : 0);
        const auto script = SkShaper::MakeScriptRunIterator(text.data(), text.size(), SkSetFourByteTag('Z', 'y', 'y', 'y'));
        SkShaper::TrivialLanguageRunIterator languageRuns(language.c_str(), text.size());
        GlyphCollector collector;
        if (!bidi || !script)
            throw std::runtime_error("cannot split runs of " + text);
        mShaper->shape(text.data(), text.size(), fonts, *bidi, *script, languageRuns, 0, &collector);
        return collector;
    }

    static void appendPath(const SkPath& path, float dx, float dy, json& points, json& verbs)
    {
        std::vector<SkPoint> pts(size_t(path.countPoints()));
        std::vector<uint8_t> vs(size_t(path.countVerbs()));
        path.getPoints(pts.data(), int(pts.size()));
        path.getVerbs(vs.data(), int(vs.size()));
        size_t p = 0;
        for (uint8_t v : vs)
        {
            // Points per verb: move 1, line 1, quad 2, cubic 3, close 0 (no conics in glyph outlines).
            const size_t count = v == SkPath::kMove_Verb || v == SkPath::kLine_Verb ? 1
                                 : v == SkPath::kQuad_Verb                        ? 2
                                 : v == SkPath::kCubic_Verb                       ? 3
                                                                                  : 0;
            if (v == SkPath::kConic_Verb)
                throw std::runtime_error("conic in a glyph outline");
            for (size_t i = 0; i < count; ++i, ++p)
                points.push_back({rounded(pts.at(p).fX + dx), rounded(pts.at(p).fY + dy)});
            verbs.push_back(v);
        }
    }
};

void replacePlaceholders(json& node, Outliner& outliner)
{
    if (node.is_object())
    {
        if (node.contains("shape-text"))
        {
            node = outliner.element(node["shape-text"]);
            return;
        }
        for (auto& [key, value] : node.items())
            replacePlaceholders(value, outliner);
    }
    else if (node.is_array())
        for (json& value : node)
            replacePlaceholders(value, outliner);
}

bool writeGzip(const std::string& path, const std::string& text)
{
    z_stream stream{};
    // 16 + 15: a gzip wrapper; zlib writes a zero time stamp unless given a header.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<unsigned char> out(deflateBound(&stream, uLong(text.size())) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const size_t written = out.size() - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(written));
    return bool(file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: mrv_text_outliner SKELETON.json OUTPUT.json.gz\n";
        return 2;
    }
    try
    {
        std::ifstream in(argv[1]);
        json document = json::parse(in);
        Outliner outliner;
        replacePlaceholders(document, outliner);
        if (!writeGzip(argv[2], document.dump()))
        {
            std::cerr << "cannot write " << argv[2] << "\n";
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "mrv_text_outliner: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
