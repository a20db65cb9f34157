// The browser over a library too large to build whole (more presets than
// KelPresetComponent::kAllRowsUpTo): only the rows in and near the view are
// built, and wherever the view goes they are laid out as a list built whole
// lays them out, stacked without gaps; the current preset scrolls into view
// exactly; a drag deep in the section moves the right preset; closing the
// section releases its rows.
#include "KelPresetView.h"
#include "PresetBrowserFixture.h"

#include <KelParagraph.h>

#include <algorithm>
#include <utility>

using namespace presetbrowsertest;

namespace
{
constexpr int kCount = 1500;
constexpr int kWidth = 490, kHeight = 352;

// One section of kCount presets "P0".. with identifiers "p-0"..; every fifth
// has a note that wraps at the panel's width, so rows differ in height.
std::string largeUserFile()
{
    std::string text = R"({"PW3X": {"sections": [{"section": "User", "presets": [)";
    for (int i = 0; i < kCount; ++i)
    {
        text += std::string(i > 0 ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"(", "uuid": "p-)"
                + std::to_string(i) + "\"";
        if (i % 5 == 0)
            text += R"(, "note": "a note long enough to take more than one line of a panel this wide, and it goes on")";
        text += "}";
    }
    return text + "]}]}}";
}

class PresetLargeList : public PresetBrowserFixture
{
protected:
    std::unique_ptr<KelPresetView> view;

    void open(int width = kWidth)
    {
        start(largeUserFile());
        ASSERT_GT(store->presets.size(), KelPresetComponent::kAllRowsUpTo);
        view = std::make_unique<KelPresetView>(store);
        view->setBounds(0, 0, width, kHeight);
        view->rebuildList(false);
    }

    KelHeaderElement& user() { return *view->list()->headers().at(0); }
    juce::Rectangle<int> visible() { return view->viewport().visibleArea(); }
    int top(unsigned position) { return user().getY() + user().rowTop(position); }

    size_t builtRows()
    {
        const auto& rows = user().rows();
        return size_t(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row != nullptr; }));
    }

    void scrollTo(int y)
    {
        view->viewport().viewedComponent()->setTopLeftPosition(view->viewport().viewPositionToContentPosition(0, y));
    }

    // Every row that meets the view is built, shows, is laid out at the
    // panel's width as a row of a list built whole is (its text's height and
    // 3 pixels) and sits where the one above it ends; returns how many.
    int expectViewLaidOut(int width = kWidth)
    {
        KelHeaderElement& header = user();
        int shown = 0;
        for (unsigned p = 0; p < header.rowCount() && top(p) < visible().getBottom(); ++p)
        {
            if (top(p) + header.rowHeight(p) <= visible().getY())
                continue;
            SCOPED_TRACE(p);
            const auto& row = header.rows()[p];
            if (row == nullptr)
            {
                ADD_FAILURE() << "a row in view is not built";
                return shown;
            }
            EXPECT_TRUE(row->isVisible());
            EXPECT_EQ(row->record().name, "P" + juce::String(p));
            EXPECT_EQ(row->getY(), header.rowTop(p));
            EXPECT_EQ(row->getWidth(), width);
            const auto paragraph = row->painter()->mParagraph.load();
            if (paragraph == nullptr)
            {
                ADD_FAILURE() << "a row in view is not laid out";
                return shown;
            }
            EXPECT_FLOAT_EQ(paragraph->layoutWidth.get(), float(width - 8 - 28));
            EXPECT_EQ(row->getHeight(), int(paragraph->height()) + 3);
            EXPECT_EQ(header.rowHeight(p), row->getHeight());
            EXPECT_EQ(header.rowTop(p + 1), row->getBottom()) << "the next row starts where this one ends";
            ++shown;
        }
        EXPECT_GT(shown, 5);
        return shown;
    }
};
} // namespace

TEST_F(PresetLargeList, BuildsOnlyTheRowsInAndNearTheViewAndScrollsTheCurrentOneIntoIt)
{
    open();
    EXPECT_EQ(builtRows(), 0u) << "the section is closed: F2 is current";
    store->loadPresetById("p-0");
    ASSERT_TRUE(user().isSectionOpen());
    EXPECT_EQ(visible().getY(), 0);
    expectViewLaidOut();
    EXPECT_LT(builtRows(), 60u);
    EXPECT_GT(view->list()->getHeight(), kCount * 15) << "the whole section counts in the list's height";

    store->loadPresetById("p-1400");
    EXPECT_EQ(visible().getBottom(), top(1400) + user().rowHeight(1400)) << "its bottom meets the view's bottom";
    expectViewLaidOut();
    EXPECT_LT(builtRows(), 60u) << "rows far above are released";
    const int scrolled = visible().getY();

    store->loadPresetById("p-1399");
    EXPECT_EQ(visible().getY(), scrolled) << "a row in view does not scroll";
    store->loadPresetById("p-700");
    EXPECT_EQ(visible().getY(), top(700)) << "its top meets the view's top";
    expectViewLaidOut();
    const unsigned last = kCount - 1;
    store->loadPresetById("p-" + std::to_string(last));
    EXPECT_EQ(visible().getBottom(), top(last) + user().rowHeight(last));
    EXPECT_EQ(user().getBottom(), top(last) + user().rowHeight(last) + 1) << "the last row ends the section";
    expectViewLaidOut();
}

TEST_F(PresetLargeList, WhatScrollsIntoViewIsLaidOut)
{
    open();
    store->loadPresetById("p-0");
    for (const int y : {kHeight / 2, 5000, 12345, 20000, 12000, 3, view->list()->getHeight()})
    {
        SCOPED_TRACE(y);
        scrollTo(y);
        expectViewLaidOut();
        EXPECT_LT(builtRows(), 80u);
    }
}

TEST_F(PresetLargeList, ArrowKeysKeepTheCurrentRowInViewAndLaidOut)
{
    open();
    store->loadPresetById("p-20");
    for (int step = 0; step < 60; ++step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(view->list()->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
        const unsigned current = store->currentIndex;
        EXPECT_GE(top(current), visible().getY());
        EXPECT_LE(top(current) + user().rowHeight(current), visible().getBottom());
        ASSERT_NE(user().rows()[current], nullptr);
        EXPECT_EQ(user().rows()[current]->painter()->mSelectedIndex.load(), int(current));
    }
    expectViewLaidOut();
}

TEST_F(PresetLargeList, DraggingARowDeepInTheSectionMovesThatPreset)
{
    open();
    store->loadPresetById("p-1000");
    ASSERT_NE(user().rows()[1000], nullptr);
    KelPresetElement& dragged = *user().rows()[1000];
    dragRow(dragged, user().rowTop(1001) - user().rowTop(1000)); // onto the next row's top: after it
    settle();
    const std::pair<unsigned, const char*> order[] = {{999, "P999"}, {1000, "P1001"}, {1001, "P1000"}, {1002, "P1002"}};
    for (const auto& [index, name] : order)
        EXPECT_EQ(store->presets.at(index).name, name);
    EXPECT_EQ(store->presets.size(), size_t(kCount) + 3);
}

TEST_F(PresetLargeList, ClosingTheSectionReleasesItsRowsAndOpeningBuildsThemAgain)
{
    open();
    store->loadPresetById("p-300");
    ASSERT_GT(builtRows(), 0u);
    user().toggleOpen();
    EXPECT_EQ(builtRows(), 0u);
    EXPECT_EQ(user().getHeight(), KelHeaderElement::kStripHeight + 1);
    user().toggleOpen();
    store->loadPresetById("p-301");
    expectViewLaidOut();
}

TEST_F(PresetLargeList, AnotherWidthLaysTheRowsOutAgain)
{
    open();
    store->loadPresetById("p-500");
    const int tallerAt = user().rowHeight(500);
    view->setBounds(0, 0, 300, kHeight);
    expectViewLaidOut(300);
    EXPECT_GT(user().rowHeight(500), tallerAt) << "the note wraps more in a narrower panel";
}
