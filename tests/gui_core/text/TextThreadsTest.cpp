// Text on two threads at once, as the message thread (components, menus) and
// the render thread (painters) use it: first requests for typefaces, and
// lines and paragraphs shaped side by side over the shared font collection.
// Runs in the thread-sanitizer build too.
#include "InstalledTextFonts.h"
#include "KelParagraph.h"
#include "TextData.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
template <typename Work>
void onTwoThreads(Work work)
{
    std::thread other([&] { work(1); });
    work(0);
    other.join();
}

TEST(TextThreads, FirstRequestsFromTwoThreadsMakeOneTypefaceEach)
{
    // CTest runs each test in its own process, so these are first requests there.
    std::array<std::array<SkTypeface*, 14>, 2> seen{};
    onTwoThreads([&seen](size_t t) {
        for (KelFontId i = 0; i < 14; ++i)
        {
            const KelFontId id = t == 0 ? i : 13 - i; // opposite orders
            seen[t][id] = typefaceForFontId(id).get();
            const KelTextStyle style(int32_t(id), 0, 0, 0, 0, 12);
            EXPECT_EQ(style.font.getTypeface(), seen[t][id]);
        }
    });
    for (KelFontId id = 0; id < 14; ++id)
    {
        EXPECT_NE(seen[0][id], nullptr) << id;
        EXPECT_EQ(seen[0][id], seen[1][id]) << id;
    }
}

TEST(TextThreads, LinesAndParagraphsShapedSideBySideAgree)
{
    const char* const texts[] = {"Low Cut 120 Hz", "저역 차단", "ローカット", "قطع منخفض 120 Hz", "低切 8.0 kHz"};
    std::array<std::vector<float>, 2> widths, heights;
    onTwoThreads([&](size_t t) {
        for (int round = 0; round < 20; ++round)
            for (const char* text : texts)
            {
                TextData line;
                line.shape(text, KelTextStyle(round % 3, 0xFF000000, 1, 0xFF000000, 0, 16));
                KelParagraph note;
                note.reset(round % 2 == 0);
                note.addText(text, KelTextStyle(round % 3, 0xFF000000, 0, 0xFF000000, 0, 14));
                note.layout(120);
                if (round == 19)
                {
                    widths[t].push_back(line.bounds.width());
                    heights[t].push_back(note.height());
                }
            }
    });
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(heights[0], heights[1]);
    for (float w : widths[0])
        EXPECT_GT(w, 10);
}
} // namespace
