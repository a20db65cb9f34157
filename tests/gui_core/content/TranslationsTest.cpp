// The translations file as built: merged into the embedded document through
// the data folder the way the editor finds it, every language has every
// label, group label, choice text and HUD text; the whole merged document
// passes the validating reader; shaped outlines stay inside their boxes;
// each language's pane matches its golden; setting the texts again gives
// the same bytes.

#include "ContentFiles.h"
#include "GoldenImage.h"
#include "KeDrawingData.h"
#include "KeDrawingJSON.h"
#include "ParameterTable.h"
#include "ProductConstants.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"
#include "core/SkPaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using nlohmann::json;
using namespace contenttest;

namespace
{
const std::vector<std::string> languages{"ko", "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he"};

// The editor's view of the document: embedded English plus the installed
// file, installed by the user's install script into a temporary data folder.
class Translations : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sDataHome = new TempDir;
        setenv("XDG_DATA_HOME", sDataHome->path().c_str(), 1);
        setenv("XDG_DATA_DIRS", "/nonexistent", 1);
        const std::string install = std::string("'") + MRV_INSTALL_CONTENT + "' '" + MRV_BUILD_DIR + "' > /dev/null";
        ASSERT_EQ(std::system(install.c_str()), 0);
        auto reader = std::make_shared<KeDrawingJSON>();
        sEmbedded = reader->document();
        reader->mergeTranslations();
        sMerged = reader->document();
    }
    static void TearDownTestSuite()
    {
        delete sDataHome;
        sDataHome = nullptr;
    }

    static const json& merged() { return *sMerged; }

    static inline TempDir* sDataHome = nullptr;
    static inline KeDrawingJSON::Document sEmbedded, sMerged;
};

TEST_F(Translations, InstallScriptPutsEveryFileWhereTheEditorLooks)
{
    EXPECT_TRUE(sameBytes(findSharedDataFile(translationsRelativePath), translationsFile()));
    for (const char* relative : {textFontRelativePath, textItalicFontRelativePath, text2FontRelativePath})
    {
        const std::string installed = findSharedDataFile(relative);
        ASSERT_FALSE(installed.empty()) << relative;
        EXPECT_TRUE(sameBytes(installed, installedAssetsDir() + "/" + std::filesystem::path(relative).filename().string()));
    }
    const std::filesystem::path folder = std::filesystem::path(findSharedDataFile(translationsRelativePath)).parent_path();
    for (const char* licence : {"Inter-LICENSE", "DejaVu-LICENSE", "DroidSansFallback-LICENSE", "Nanum-LICENSE"})
        EXPECT_GT(fileSize((folder / licence).string()), 400) << licence;
}

TEST_F(Translations, EveryLanguageHasEveryText)
{
    ASSERT_TRUE(sMerged && sMerged->is_object());
    ASSERT_NE(sMerged, sEmbedded) << "the translations file was not merged";
    const json& en = merged();
    for (const std::string& code : languages)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(en["clump-labels"][code].size(), en["clump-labels"]["en"].size());
        EXPECT_EQ(en["clump-labels-adv"][code].size(), en["clump-labels-adv"]["en"].size());
        for (int i = 0; i < 24; ++i)
        {
            const json& labels = en["param-labels"][std::to_string(i)];
            EXPECT_EQ(labels[code].size(), labels["en"].size()) << "parameter " << i;
        }
        for (auto& [parameter, values] : en["param-string-translations"].items())
            for (auto& [value, texts] : values.items())
                EXPECT_FALSE(texts[code].empty()) << parameter << "/" << value;
        for (auto& [value, texts] : en["hud-controls"]["0"].items())
            EXPECT_FALSE(texts[code].empty()) << "HUD " << value;
    }
    // English and the backgrounds stay as embedded.
    for (const char* key : {"bg", "bg-adv", "param-bgs", "flags", "md5"})
        EXPECT_EQ(merged()[key], (*sEmbedded)[key]) << key;
    EXPECT_EQ(merged()["param-labels"]["2"]["en"], (*sEmbedded)["param-labels"]["2"]["en"]);
}

// Every element list of the document, wherever it is.
void forEachElementList(const json& node, const std::string& where,
                        const std::function<void(const json&, const std::string&)>& visit)
{
    if (node.is_array())
        visit(node, where);
    else if (node.is_object())
        for (auto& [key, value] : node.items())
            forEachElementList(value, where + "/" + key, visit);
}

TEST_F(Translations, WholeDocumentPassesTheValidatingReader)
{
    const KeDrawingData handle{nullptr};
    size_t lists = 0, elements = 0;
    forEachElementList(merged(), "", [&](const json& list, const std::string& where) {
        ++lists;
        for (const char* variant : {"default", "dark"})
        {
            const auto drawing = handle.makeDrawing(list, variant, {});
            EXPECT_EQ(drawing.elements.size(), list.size()) << where << " " << variant;
        }
        elements += list.size();
    });
    EXPECT_GT(lists, 11u * 40u);
    EXPECT_GT(elements, lists / 2);
}

TEST_F(Translations, ShapedOutlinesStayInsideTheirBoxes)
{
    // A run placed at the wrong end (a right-to-left run laid out from the
    // wrong side) or an unshaped fallback shows up as points outside the box.
    forEachElementList(merged(), "", [&](const json& list, const std::string& where) {
        for (const json& e : list)
        {
            if (!e.contains("bounds") || e.value("tag", "") == "value-band" || e.value("tag", "") == "value-cups")
                continue;
            const auto b = e["bounds"].get<std::vector<float>>();
            const float slack = 2.5f;
            for (const json& p : e["sk_pts"])
            {
                const float x = p[0], y = p[1];
                ASSERT_GE(x, b[0] - slack) << where;
                ASSERT_LE(x, b[0] + b[2] + slack) << where;
                ASSERT_GE(y, b[1] - b[3]) << where;
                ASSERT_LE(y, b[1] + 2 * b[3]) << where;
            }
        }
    });
}

TEST_F(Translations, LabelsFitTheirControlsInTheColoursOfTheEnglishOnes)
{
    // English passes the contrast checks of the drawing document's own tests;
    // every language uses the same paint for the same label, so it passes too.
    for (const std::string& code : languages)
        for (int i = 0; i < 24; ++i)
        {
            const json& labels = merged()["param-labels"][std::to_string(i)];
            const auto& control = parameterSpec(i).bounds;
            for (size_t k = 0; k < labels[code].size(); ++k)
            {
                const json& e = labels[code][k];
                const json& en = labels["en"][k];
                SCOPED_TRACE(code + " parameter " + std::to_string(i));
                for (const char* variant : {"default", "dark"})
                {
                    const json& paint = e[variant];
                    const uint32_t colour = paint.contains("fill") ? paint["fill"][1].get<uint32_t>()
                                                                   : paint["stroke"][0].get<uint32_t>();
                    EXPECT_EQ(colour, en[variant]["fill"][1].get<uint32_t>()) << variant;
                }
                const auto b = e["bounds"].get<std::vector<float>>();
                EXPECT_GE(b[0], -0.01f);
                EXPECT_LE(b[0] + b[2], control.width + 0.01f);
            }
        }
}

// The basic and advanced panes with one language's labels at their controls,
// and a strip of its choice and HUD texts below.
void drawLanguage(SkCanvas* canvas, const json& doc, const std::string& code, const std::string& variant)
{
    const KeDrawingData handle{nullptr};
    auto draw = [&](const json& entry, float x, float y) {
        canvas->save();
        canvas->translate(x, y);
        handle.makeDrawing(entry, variant, {}).draw(canvas);
        canvas->restore();
    };
    draw(doc["bg"], 0, 0);
    draw(doc["bg-adv"], 552, 0);
    draw(doc["clump-labels"][code], 0, 0);
    draw(doc["clump-labels-adv"][code], 552, 0);
    for (int i = 0; i < 24; ++i)
    {
        const auto& bounds = parameterSpec(i).bounds;
        draw(doc["param-labels"][std::to_string(i)][code], bounds.x, bounds.y);
    }
    float x = 8;
    for (const auto& [parameter, value] : std::vector<std::pair<std::string, std::string>>{
             {"0", "0"}, {"0", "1"}, {"16", "0"}, {"16", "1"}, {"16", "2"}, {"16", "3"}, {"16", "4"}, {"19", "0"}})
    {
        const json& entry = doc["param-string-translations"][parameter][value][code];
        draw(entry, x, 410);
        x += handle.makeDrawing(entry, variant, {}).getBounds().getRight() + 12;
    }
    x = 8;
    for (int v = 0; v < 5; ++v)
    {
        const json& entry = doc["hud-controls"]["0"][std::to_string(v)][code];
        draw(entry, x, 436);
        x += handle.makeDrawing(entry, variant, {}).getBounds().getRight() + 12;
    }
}

TEST_F(Translations, EachLanguageMatchesItsGolden)
{
    struct Case
    {
        std::string code, variant;
        int scale;
    };
    std::vector<Case> cases;
    for (const std::string& code : languages)
        cases.push_back({code, "default", 1});
    for (const char* code : {"ar", "ja"})
        cases.push_back({code, "dark", 1});
    for (const char* code : {"ar", "he", "ja"})
        cases.push_back({code, "default", 2});
    for (const Case& c : cases)
    {
        const int width = 722 * c.scale, height = 466 * c.scale;
        std::vector<uint32_t> pixels(size_t(width * height), 0);
        auto canvas = SkCanvas::MakeRasterDirect(
            SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), size_t(width) * 4);
        ASSERT_TRUE(canvas);
        canvas->clear(c.variant == "dark" ? 0xFF17191D : 0xFFF1F3F7);
        canvas->scale(float(c.scale), float(c.scale));
        drawLanguage(canvas.get(), merged(), c.code, c.variant);
        const std::string name = "content-language-" + c.code + (c.variant == "dark" ? "-dark" : "") +
                                 (c.scale == 2 ? "-x2" : "");
        EXPECT_MATCHES_GOLDEN(name, pixels.data(), width, height, size_t(width) * 4, mrvtest::PixelOrder::BGRA,
                              mrvtest::Tolerance{2, 0.002});
    }
}

// The preset browser's message about an unreadable user presets file, in
// every language: set in its box without shrinking, each line where the
// language starts a line (right for Arabic and Hebrew), the heading in the
// text colour and the body in the quiet one as in English; and a sheet of
// all of them against its golden.
TEST_F(Translations, EveryLanguageHasThePresetFileMessage)
{
    constexpr float width = 446; // PresetFileNotice::kMessageWidth
    const json& messages = merged()["messages"]["presetFileUnreadable"];
    const json& en = messages["en"];
    ASSERT_GE(en.size(), 2u);
    std::vector<std::string> all{"en"};
    all.insert(all.end(), languages.begin(), languages.end());
    for (const std::string& code : all)
    {
        SCOPED_TRACE(code);
        const json& lines = messages[code];
        ASSERT_GE(lines.size(), 2u);
        const bool rtl = code == "ar" || code == "he";
        float top = -1;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto b = lines[i]["bounds"].get<std::vector<float>>();
            EXPECT_GT(b[1], top) << "line " << i << " below the one before";
            top = b[1];
            EXPECT_LT(b[2], width - 1) << "line " << i << " set smaller to fit";
            if (code == "zxx") // scribble, stroked
                continue;
            EXPECT_NEAR(rtl ? b[0] + b[2] : b[0], rtl ? width : 0, 0.01f) << "line " << i;
            const json& paintOfEnglish = en[std::min(i, en.size() - 1)];
            EXPECT_EQ(lines[i]["default"], paintOfEnglish["default"]) << "line " << i;
            EXPECT_EQ(lines[i]["dark"], paintOfEnglish["dark"]) << "line " << i;
        }
    }

    const KeDrawingData handle{nullptr};
    const int sheetWidth = int(width) + 16, blockHeight = 84;
    const int sheetHeight = blockHeight * int(all.size());
    std::vector<uint32_t> pixels(size_t(sheetWidth * sheetHeight), 0);
    auto canvas = SkCanvas::MakeRasterDirect(
        SkImageInfo::Make(sheetWidth, sheetHeight, kBGRA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(),
        size_t(sheetWidth) * 4);
    ASSERT_TRUE(canvas);
    canvas->clear(0xFFF2F2F2);
    for (size_t k = 0; k < all.size(); ++k)
    {
        canvas->save();
        canvas->translate(8, float(k * blockHeight) + 8);
        handle.makeDrawing(messages[all[k]], "default", {}).draw(canvas.get());
        canvas->restore();
    }
    EXPECT_MATCHES_GOLDEN("content-messages-preset-file", pixels.data(), sheetWidth, sheetHeight,
                          size_t(sheetWidth) * 4, mrvtest::PixelOrder::BGRA, mrvtest::Tolerance{2, 0.002});
}

TEST(TranslationsFile, SettingTheTextsAgainGivesTheSameBytes)
{
    const TempDir scratch;
    const std::string skeleton = scratch.path() + "/skeleton.json", out = scratch.path() + "/0417_i18n.gz";
    const std::string sources = MRV_TRANSLATION_SOURCES;
    const std::string make = std::string(MRV_SYSTEM_PYTHON) + " '" + sources + "/make_skeleton.py' '" +
                             MRV_DRAWING_CONTENT + "' '" + sources + "/languages.json' '" + sources + "' '" + skeleton + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(std::system((std::string("'") + MRV_TEXT_OUTLINER + "' '" + skeleton + "' '" + out + "'").c_str()), 0);
    EXPECT_TRUE(sameBytes(out, translationsFile()));
    // A gzip stream (magic 1f 8b) without a time stamp: bytes 4 to 7 of the header are zero.
    std::ifstream in(out, std::ios::binary);
    unsigned char header[8] = {};
    in.read(reinterpret_cast<char*>(header), 8);
    EXPECT_EQ(header[0], 0x1f);
    EXPECT_EQ(header[1], 0x8b);
    EXPECT_EQ(header[4] | header[5] | header[6] | header[7], 0);
}
} // namespace
