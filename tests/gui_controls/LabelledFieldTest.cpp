// Form rows: where the label, "Optional" and the child go, what the row's
// refresh passes on, and a picture of a plain and an optional row with their
// text editors (tolerance: a channel may differ by 2 and 0.5 % of the pixels).
#include "GoldenImage.h"
#include "KelComponentWithLabel.h"
#include "KelLookAndFeel.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
// The dimmed modal overlay the preset dialogs sit on.
constexpr uint32_t overlay = 0xff303338;

struct Picture
{
    int width, height;
    std::vector<uint32_t> pixels;

    // The ink's bounding box inside area: pixels that differ from the background.
    juce::Rectangle<int> inkIn(const juce::Rectangle<int>& area) const
    {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixels[size_t(y * width + x)] != overlay)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom(left, top, right + 1, bottom + 1);
    }
};

// The row's own painter only (its label), or the row with its editor.
template <class Row>
Picture paintRow(Row& row, bool withChild)
{
    Picture p{row.getWidth(), row.getHeight(), {}};
    p.pixels.assign(size_t(p.width * p.height), overlay);
    const auto info = SkImageInfo::Make(p.width, p.height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, p.pixels.data(), size_t(p.width) * 4);
    row.scaffold->painter.load()->paint(canvas.get());
    if (withChild)
    {
        row.child->refresh(true);
        canvas->translate(float(row.child->getX()), float(row.child->getY()));
        row.child->scaffold->painter.load()->paint(canvas.get());
    }
    return p;
}
} // namespace

class LabelledFieldTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
};

TEST_F(LabelledFieldTest, TheChildSitsRightOfTheLabel)
{
    KelTextEditorWithLabel field("Preset Name", false);
    EXPECT_EQ(field.getBounds(), juce::Rectangle<int>(0, 0, 296, 34));
    EXPECT_EQ(field.child->getBounds(), juce::Rectangle<int>(104, 4, 192, 26));
    EXPECT_EQ(field.child->getParentComponent(), &field);
    EXPECT_TRUE(field.child->isVisible());
    EXPECT_EQ(field.editor, field.child);
    EXPECT_EQ(field.editor->textStyle().fontId, 0);
    EXPECT_FLOAT_EQ(field.editor->textStyle().size, 18.0f);

    KelComponentWithLabel<KelTextButton> buttonRow("Favourite", true);
    EXPECT_EQ(buttonRow.getBounds(), juce::Rectangle<int>(0, 0, 300, 34));
    EXPECT_EQ(buttonRow.child->getBounds(), juce::Rectangle<int>(108, 4, 192, 26));
    EXPECT_EQ(buttonRow.child->id(), 0);
    EXPECT_EQ(buttonRow.child->stateCount(), 2u);
    EXPECT_EQ(buttonRow.painter().label, "Favourite");
    EXPECT_TRUE(buttonRow.painter().optional);
}

TEST_F(LabelledFieldTest, RefreshIsTheChildsRefresh)
{
    KelTextEditorWithLabel field("Notes", true);
    EXPECT_TRUE(field.refresh(false)) << "a new editor has a picture to push";
    EXPECT_FALSE(field.refresh(false));
    field.editor->setText("Warm");
    EXPECT_TRUE(field.refresh(false));
    EXPECT_FALSE(field.refresh(false));
    EXPECT_TRUE(field.refresh(true));
}

TEST_F(LabelledFieldTest, OptionalEndsAtTheChildAndTheLabelStartsAtTheLeft)
{
    KelTextEditorWithLabel plain("Notes", false), optional("Notes", true);
    const juce::Rectangle<int> labelColumn(0, 0, 104, 34);
    const auto plainInk = paintRow(plain, false).inkIn(labelColumn);
    const auto optionalInk = paintRow(optional, false).inkIn(labelColumn);
    // The label: from the row's left edge, centred between y 4 and y 30.
    EXPECT_LE(plainInk.getX(), 2);
    EXPECT_LT(plainInk.getRight(), 60);
    EXPECT_GE(plainInk.getY(), 4);
    EXPECT_LE(plainInk.getBottom(), 30);
    EXPECT_NEAR(plainInk.getCentreY(), 17, 2);
    // "Optional" adds ink ending at x 96 (one more pixel of anti-aliasing), also centred.
    EXPECT_GE(optionalInk.getRight(), 93);
    EXPECT_LE(optionalInk.getRight(), 97);
    const auto optionalOnly = paintRow(optional, false).inkIn({60, 0, 44, 34});
    EXPECT_NEAR(optionalOnly.getCentreY(), 17, 2);
    EXPECT_TRUE(paintRow(plain, false).inkIn({60, 0, 44, 34}).isEmpty());
}

TEST_F(LabelledFieldTest, Picture)
{
    KelTextEditorWithLabel name("Preset Name", false), notes("Notes", true);
    for (auto* row : {&name, &notes})
        row->editor->scaffold->setColour(KelTextEditor::backgroundColourId, row->scaffold->findColour(0x3000002));
    name.editor->setText("Warm vocal chain");
    notes.editor->setPlaceholder("Where it shines", notes.scaffold->findColour(0x3000004));
    const Picture top = paintRow(name, true), bottom = paintRow(notes, true);
    std::vector<uint32_t> sheet = top.pixels;
    sheet.insert(sheet.end(), bottom.pixels.begin(), bottom.pixels.end());
    EXPECT_MATCHES_GOLDEN("labelled_rows", sheet.data(), top.width, top.height * 2, size_t(top.width) * 4,
                          mrvtest::PixelOrder::BGRA, tolerance);
}
