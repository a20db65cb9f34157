#pragma once
// A real preset store over temporary user and factory files, shared by
// pointer as the editor shares it, with the processor stand-in, undo steps
// for preset loads and JUCE's GUI runtime; plus mouse events for rows and
// helpers to find rows. Message thread (the test's own thread).

#include "KelPresetComponent.h"
#include "PresetGuiFixture.h"

#include <KelLookAndFeel.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace presetbrowsertest
{
// User file: two sections, so the second one's rows start at list index 3.
// (The store drops sections without presets.)
inline const char* const userPresets = R"({"PW3X": {"sections": [
    {"section": "User", "presets": [
        {"name": "U1", "uuid": "u-1", "note": "a note", "values": {"5": 1}},
        {"name": "U2", "uuid": "u-2", "values": {"5": 2}},
        {"name": "U3", "uuid": "u-3", "values": {"5": 3}}]},
    {"section": "More", "presets": [
        {"name": "U4", "uuid": "u-4", "values": {"5": 4}},
        {"name": "U5", "uuid": "u-5", "values": {"5": 5}}]}]}})";

// Factory file; its favourite makes F2 the default and, with nothing
// recorded, the current preset after loading.
inline const char* const factoryPresets = R"({"PW3X": {"favorite": "f-2", "sections": [
    {"section": "Factory A", "presets": [
        {"name": "F1", "uuid": "f-1", "note": "first", "values": {"5": 3}},
        {"name": "F2", "uuid": "f-2", "values": {"5": -6}}]},
    {"section": "Factory B", "presets": [
        {"name": "F3", "uuid": "f-3", "values": {"8": 2}}]}]}})";

class PresetBrowserFixture : public presettest::PresetGuiFixture
{
protected:
    PresetBrowserFixture() : PresetGuiFixture("user/MrvUserPresets.json", "factory/KePresets.json") {}

    // An empty text leaves its file as it is.
    void start(const std::string& user = userPresets, const std::string& factory = factoryPresets)
    {
        buildStore(user.empty() ? nullptr : user.c_str(), factory.empty() ? nullptr : factory.c_str(), true);
    }

    // A press (or, with dragged, a drag event) on row at offsetY below the press point.
    static juce::MouseEvent rowEvent(KelPresetElement& row, float offsetY, juce::ModifierKeys mods, bool dragged,
                                     int clicks = 1)
    {
        const juce::Point<float> press{40, 5};
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), press.translated(0, offsetY), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &row, &row,
                                juce::Time(1000), press, juce::Time(1000), clicks, dragged);
    }
    static juce::ModifierKeys left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }

    // Press, drag by offset, release: a user moving a row within its section.
    static void dragRow(KelPresetElement& row, int offset)
    {
        row.mouseDown(rowEvent(row, 0, left(), false));
        row.mouseDrag(rowEvent(row, float(offset), left(), true));
        row.mouseUp(rowEvent(row, float(offset), juce::ModifierKeys(), true));
    }
};
} // namespace presetbrowsertest
