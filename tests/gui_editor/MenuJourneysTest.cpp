// What a user does through the window's menus, as the X server delivers it:
// a menu item chosen (or the menu closed with Escape), then a click on a
// control and Tab; MIDI learn switched on from its menu, a control clicked to
// become the learn target and "hq" clicked without taking it; a window size
// chosen right after hovering another one. Each checks the keyboard focus,
// what the screen shows and what the host was told (its gesture log).
#include "EditorFixture.h"
#include "HostGestureSpy.h"
#include "PrivateXServer.h"
#include "RecordingDesktopActions.h"
#include "ScreenProbe.h"

#include <ParameterIndex.h>
#include <TaskButtonIds.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace ParameterIndex;

// Menus close, and the keyboard goes elsewhere, when another program's window
// takes the focus: these journeys get a display of their own.
const PrivateXServer xServer("1280x1024x24");

// Runs xdotool to its end; the window sees the events once the message loop runs.
bool xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::string at(juce::Point<int> screen) { return std::to_string(screen.x) + " " + std::to_string(screen.y); }

// The item of a shown menu whose text is text; null while none shows it.
juce::Component* shownMenuItem(const KelAudioProcessorEditor& editor, const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        juce::Component* window = desktop.getComponent(i);
        if (window == &editor || !window->isVisible())
            continue;
        for (juce::Component* item : window->getChildren())
            if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return item;
    }
    return nullptr;
}

bool anyMenuShown(const KelAudioProcessorEditor& editor)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component* window = desktop.getComponent(i); window != &editor && window->isVisible())
            return true;
    return false;
}

class MenuJourneys : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (!xServer.failure().empty())
            GTEST_SKIP() << xServer.failure();
        EditorFixture::SetUp();
        if (IsSkipped())
            return;
        if (std::system("xdotool version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no xdotool";
    }

    // A window on the desktop with every parameter at its default and the
    // advanced pane open, drawn once; a click gives keyboard focus.
    std::unique_ptr<KelAudioProcessorEditor> openWindow()
    {
        for (juce::KelAudioParameter* parameter : processor.mParameters)
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        {
            KelUserPrefs prefs;
            prefs.alwaysOpenAdvPane.set(KelUserPrefs::AlwaysOpenAdvPane::openInNewInstances);
            prefs.doubleClickKeyEntry.set(KelUserPrefs::DoubleClickKeyEntry::singleClick);
            prefs.uiScale.set(100);
        }
        auto editor = openEditor(true);
        EXPECT_TRUE(waitForFirstFrame(*editor));
        mrvtest::dispatchPendingMessages();
        return editor;
    }

    // Runs the window's message loop for a user's pause.
    static void pause(int ms = 150)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        mrvtest::dispatchUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    static juce::Point<int> centreOf(const juce::Component& component)
    {
        return component.getScreenBounds().getCentre();
    }

    // A press and release at a screen point, as one quick click.
    static void clickAt(juce::Point<int> screen, int button = 1)
    {
        ASSERT_TRUE(xdotool("mousemove " + at(screen) + " click " + std::to_string(button)));
        pause();
    }

    // Opens a menu and waits until its item has shown for a quarter second
    // (a menu takes no click before); null when it never stayed. On a bare X
    // server the framework may close a menu by itself as it opens (its check
    // for a focused window races the focus moving into the menu): then the
    // user opens it again.
    static juce::Component* openMenu(const KelAudioProcessorEditor& editor, const std::function<void()>& open,
                                     const juce::String& text)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            open();
            if (!mrvtest::dispatchUntil([&] { return shownMenuItem(editor, text) != nullptr; }))
                continue;
            pause(300);
            if (juce::Component* item = shownMenuItem(editor, text))
                return item;
            mrvtest::dispatchUntil([&] { return !anyMenuShown(editor); });
        }
        return nullptr;
    }

    // Clicks a shown menu item and waits until every menu has closed.
    static void choose(const KelAudioProcessorEditor& editor, const juce::Component* item)
    {
        ASSERT_NE(item, nullptr) << "the menu never stayed open";
        clickAt(centreOf(*item));
        waitForMenuClosed(editor);
    }

    // Until the menu is gone and the window has had the chance to take the
    // keyboard focus back, which the X server tells it a moment later (a busy
    // machine makes that moment long; a window that never asks just waits).
    static void waitForMenuClosed(const KelAudioProcessorEditor& editor)
    {
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return !anyMenuShown(editor); }));
        mrvtest::dispatchUntil([&] { return editor.getPeer() != nullptr && editor.getPeer()->isFocused(); });
        pause();
    }

    static juce::Component& bannerButton(KelAudioProcessorEditor& editor, KeTaskButtonId id)
    {
        return *editor.bannerToolbar().buttons.at(id);
    }

    // The screen inside the window, and how many pixels of an area (window
    // coordinates) differ between two pictures.
    static mrvhost::ScreenImage screen(KelAudioProcessorEditor& editor)
    {
        return mrvhost::screenImage(reinterpret_cast<uintptr_t>(editor.getPeer()->getNativeHandle()));
    }
    // With MRV_JOURNEY_SHOTS set, the picture is saved there as name.png for a person to look at.
    static void keep(const mrvhost::ScreenImage& image, const char* name)
    {
        const char* folder = std::getenv("MRV_JOURNEY_SHOTS");
        if (folder == nullptr || image.width == 0)
            return;
        juce::Image picture(juce::Image::RGB, image.width, image.height, false, juce::SoftwareImageType());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                picture.setPixelAt(x, y, juce::Colour(0xff000000u | image.at(x, y)));
        juce::File file = juce::File(folder).getChildFile(juce::String(name) + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    static int changedPixels(const mrvhost::ScreenImage& a, const mrvhost::ScreenImage& b, juce::Rectangle<int> area)
    {
        int changed = 0;
        area = area.getIntersection({0, 0, std::min(a.width, b.width), std::min(a.height, b.height)});
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += a.at(x, y) != b.at(x, y) ? 1 : 0;
        return changed;
    }
    // Pixels of an area that are the MIDI-learn frame's pink (red and blue over green).
    static int pinkPixels(const mrvhost::ScreenImage& image, juce::Rectangle<int> area)
    {
        int pink = 0;
        area = area.getIntersection({0, 0, image.width, image.height});
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const uint32_t c = image.at(x, y);
                const int r = int(c >> 16 & 0xff), g = int(c >> 8 & 0xff), b = int(c & 0xff);
                pink += r > g + 30 && b > g + 15 ? 1 : 0;
            }
        return pink;
    }

    // A control's area in window coordinates, grown by the focus ring's margin.
    static juce::Rectangle<int> ringArea(KelAudioProcessorEditor& editor, const KelControl& control)
    {
        return editor.getLocalArea(&control, control.getLocalBounds()).expanded(int(std::ceil(8 * editor.zoom())));
    }

    // One spy per parameter: the host's gesture log.
    struct GestureLog
    {
        explicit GestureLog(KelAudioProcessor& processor)
        {
            for (size_t i = 0; i < spies.size(); ++i)
                spies[i] = std::make_unique<HostGestureSpy>(*processor.mParameters[i]);
        }
        // Every parameter the host heard of, as "index:pattern ".
        std::string heard() const
        {
            std::string text;
            for (size_t i = 0; i < spies.size(); ++i)
                if (!spies[i]->pattern().empty())
                    text += std::to_string(i) + ":" + spies[i]->pattern() + " ";
            return text;
        }
        std::array<std::unique_ptr<HostGestureSpy>, numParameters> spies;
    };

    RecordingDesktopActions desktop;
};

TEST_F(MenuJourneys, AfterAMenuAClickFocusesItsControlAndTabGoesOnFromThere)
{
    struct Case
    {
        const char* name;
        std::function<void(KelAudioProcessorEditor&)> open;
        const char* item;
        bool escape; // closed with Escape rather than the item chosen
    };
    const auto languageButton = [](KelAudioProcessorEditor& e) {
        clickAt(centreOf(bannerButton(e, TaskButton::language)));
    };
    const Case cases[] = {
        {"language menu, item chosen", languageButton, "English", false},
        {"context menu, item chosen",
         [](KelAudioProcessorEditor& e) { clickAt(e.getScreenPosition() + juce::Point<int>(300, 368), 3); },
         "Copy as URL to Clipboard", false},
        {"language menu, closed with Escape", languageButton, "English", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto editor = openWindow();
        KelControl& input = *editor->controls()[preprocessInputGain];
        KelControl& output = *editor->controls()[postprocessOutputGain];
        ASSERT_TRUE(input.isShowing());
        const auto before = screen(*editor);

        juce::Component* item = openMenu(*editor, [&] { c.open(*editor); }, c.item);
        if (!c.escape)
        {
            choose(*editor, item);
        }
        else
        {
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(xdotool("key Escape"));
            waitForMenuClosed(*editor);
        }

        // A click on a number control sets nothing: it only takes the keyboard.
        GestureLog log(processor);
        clickAt(centreOf(input));
        EXPECT_TRUE(mrvtest::dispatchUntil([&] { return input.hasKeyboardFocus(false); }))
            << "focused: " << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                   ? juce::Component::getCurrentlyFocusedComponent()->getName()
                                   : juce::String("nothing"));
        // The framework tells focus listeners asynchronously, so the learn
        // target follows the focus a message-loop turn later.
        EXPECT_TRUE(mrvtest::dispatchUntil(
            [&] { return processor.mMidiLearnTarget.load() == int(preprocessInputGain); }))
            << "learn target " << processor.mMidiLearnTarget.load();
        // The focus ring shows around it on screen.
        pause(200);
        const auto focused = screen(*editor);
        keep(focused, (std::string("focused-") + std::to_string(&c - cases)).c_str());
        EXPECT_GT(changedPixels(before, focused, ringArea(*editor, input)), 40) << "no focus ring on screen";

        ASSERT_TRUE(xdotool("key Tab"));
        EXPECT_TRUE(mrvtest::dispatchUntil([&] { return output.hasKeyboardFocus(false); }))
            << "Tab goes on from the clicked control";
        pause(200);
        const auto tabbed = screen(*editor);
        EXPECT_GT(changedPixels(focused, tabbed, ringArea(*editor, output)), 40) << "the ring moved on screen";
        EXPECT_EQ(log.heard(), "") << "clicking and Tab tell the host nothing";
    }
}

TEST_F(MenuJourneys, MidiLearnTargetsTheClickedControlButNeverHq)
{
    processor.prepareToPlay(48000.0, 256);
    auto editor = openWindow();
    const auto before = screen(*editor);
    const juce::Rectangle<int> leftEdge(0, 40, 6, editor->getHeight() - 80);
    const int pinkBefore = pinkPixels(before, leftEdge);

    const juce::String learnItem = juce::String::fromUTF8("MIDI Learn\xe2\x80\xa6");
    const auto learnButton = [&] { clickAt(centreOf(bannerButton(*editor, TaskButton::midiLearn))); };
    choose(*editor, openMenu(*editor, learnButton, learnItem));
    ASSERT_TRUE(editor->isMidiLearnOn());
    EXPECT_TRUE(processor.mMidiLearnArmed.load());
    EXPECT_TRUE(bannerButton(*editor, TaskButton::midiLearn).isShowing());
    pause(300);
    keep(screen(*editor), "midi-learn-on");
    EXPECT_GT(pinkPixels(screen(*editor), leftEdge), pinkBefore + leftEdge.getHeight())
        << "the pink frame glows along the window's edge";

    GestureLog log(processor);
    KelControl& bassFrequency = *editor->controls()[bassFreq];
    KelControl& hq = *editor->controls()[hqMode];
    const float hqBefore = processor.mParameters[hqMode]->getValue();
    clickAt(centreOf(bassFrequency));
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return processor.mMidiLearnTarget.load() == int(bassFreq); }));
    EXPECT_TRUE(bassFrequency.hasKeyboardFocus(false));

    clickAt(centreOf(hq));
    pause(200);
    EXPECT_TRUE(bassFrequency.hasKeyboardFocus(false)) << "a click on hq leaves the focus where it was";
    EXPECT_EQ(processor.mMidiLearnTarget.load(), int(bassFreq)) << "and the learn target with it";
    EXPECT_EQ(processor.mParameters[hqMode]->getValue(), hqBefore);
    EXPECT_EQ(log.heard(), "") << "clicks while learning change nothing";

    // A controller the host sends now drives the control clicked.
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 100), 0);
    processor.processBlock(buffer, midi);
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return !editor->midiMapCopy().empty(); }));
    EXPECT_EQ(editor->midiMapCopy().begin()->second, unsigned(bassFreq));
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return log.spies[bassFreq]->values().size() == 1; }))
        << "the host hears of the learned change: " << log.heard();
    EXPECT_EQ(log.spies[hqMode]->pattern(), "");

    // Off again from the same menu: the frame goes, and a click on hq takes the focus.
    choose(*editor, openMenu(*editor, learnButton, learnItem));
    EXPECT_FALSE(editor->isMidiLearnOn());
    pause(300);
    EXPECT_LE(pinkPixels(screen(*editor), leftEdge), pinkBefore + 2);
    clickAt(centreOf(hq));
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return hq.hasKeyboardFocus(false); }));
}

TEST_F(MenuJourneys, TheWindowSizeChosenIsTheOneAppliedAndNothingBeneathMoves)
{
    // Extra Large chosen right after XXL was hovered: with a click, or the way
    // a press on the Preferences button is dragged through the menus and let
    // go; from two window sizes.
    struct Case
    {
        const char* name;
        int startPercent;
        bool pressDragRelease;
    };
    const Case cases[] = {
        {"click at 100 %", 100, false},
        {"click at 120 %", 120, false},
        {"press, drag and release at 100 %", 100, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto editor = openWindow();
        ASSERT_TRUE(editor->setWindowScale(float(c.startPercent)));
        pause(300);
        GestureLog log(processor);
        const size_t undoSteps = processor.mUndoManager.getHistory().size();

        const juce::Point<int> preferences = centreOf(bannerButton(*editor, TaskButton::preferences));
        juce::Component* windowSize = openMenu(*editor, [&] {
            xdotool("mouseup 1");
            xdotool("mousemove " + at(preferences) + (c.pressDragRelease ? " mousedown 1" : " click 1"));
        }, "Window Size");
        ASSERT_NE(windowSize, nullptr);
        ASSERT_TRUE(xdotool("mousemove " + at(centreOf(*windowSize))));
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return shownMenuItem(*editor, "XXL (2.0x)") != nullptr; }));
        pause(300);
        ASSERT_TRUE(xdotool("mousemove " + at(centreOf(*shownMenuItem(*editor, "XXL (2.0x)")))));
        pause(300);
        const juce::Point<int> extraLarge = centreOf(*shownMenuItem(*editor, "Extra Large (1.4x)"));
        ASSERT_TRUE(xdotool("mousemove " + at(extraLarge) + (c.pressDragRelease ? " mouseup 1" : " click 1")));
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return !anyMenuShown(*editor); }));
        pause(500);

        EXPECT_EQ(editor->preferences().uiScale.value, 140);
        EXPECT_NEAR(editor->zoom(), 1.4f, 0.005f);
        EXPECT_EQ(log.heard(), "") << "no control beneath the menu took the click";
        EXPECT_EQ(processor.mUndoManager.getHistory().size(), undoSteps);
    }
}
} // namespace
