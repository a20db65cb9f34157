#pragma once
// The preset browser's title bar: a 24-pixel strip titled "Presets" over a
// soft shadow that falls on the list below; for a few seconds it may say why
// a change of the presets file was refused instead. It draws only; the glyph buttons
// lying on it belong to the panel, and clicks pass through it, so the list
// under its shadow stays clickable.
//
// Threads: message thread; its painter runs on the render thread and reads
// only the palette and the text handed to it whole through an atomic pointer. Ownership: the panel holds it.

#include <KelComponent.h>
#include <KelPresetController.h>

#include <atomic>
#include <memory>
#include <string>

class KelPresetToolbar : public KelComponent, private juce::Timer
{
public:
    static constexpr int kStripHeight = 24;
    static constexpr int kHeightWithShadow = 48;
    static constexpr int kMessageMilliseconds = 6000;

    class Painter : public PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
        // What the strip says: its title, or a message for a while.
        std::atomic<std::shared_ptr<const std::string>> text{std::make_shared<const std::string>("Presets")};
    };

    explicit KelPresetToolbar(std::shared_ptr<KelPresetController> presets);
    ~KelPresetToolbar() override;

    void resized() override {}

    // Message thread: the strip says message in place of its title for
    // kMessageMilliseconds (a change of the presets file that was refused
    // with no dialog open to tell it).
    void showMessage(const std::string& message);
    // Message thread: what the strip says now.
    std::string shownText() const { return *mPainter->text.load(); }

private:
    void timerCallback() override;

    std::shared_ptr<KelPresetController> mPresets;
    std::shared_ptr<Painter> mPainter;
};
