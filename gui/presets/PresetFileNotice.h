#pragma once
// The preset browser's notice that the user presets file could not be read:
// a warning mark, a heading and a few lines in the window's language (drawings
// of the drawing document's "messages", English from the embedded document,
// every other language from the translations file) saying that the file was
// left untouched and that presets cannot be saved until it reads again, and
// the file's path below them. The list shows it above its sections while the
// store reports the file (KelPresetController::unreadableUserFile).
//
// Threads: construction and layout on the message thread. The painter runs
// on the render thread and reads only the content handed to it whole through
// an atomic shared pointer. Ownership: the list holds the notice.

#include <KeDrawingData.h>
#include <KelComponent.h>
#include <KelParagraph.h>

#include <atomic>
#include <memory>

class PresetFileNotice : public KelComponent
{
public:
    // What the painter draws, laid out for one width.
    struct Content
    {
        KeDrawingData::Drawing message; // at (messageX, kPadding)
        std::shared_ptr<KelParagraph> path;
        float messageX = 0, pathY = 0, markX = 0;
        bool dark = false;
    };

    class Painter : public PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
        std::atomic<std::shared_ptr<const Content>> content;
    };

    // The entry of the drawing document the message comes from.
    static constexpr const char* kMessage = "presetFileUnreadable";
    // The width the message's lines are set in (resources/drawing/make_drawing.py).
    static constexpr int kMessageWidth = 446;
    static constexpr int kPadding = 10;

    // path: the unreadable file; language: the window's language index.
    PresetFileNotice(const juce::String& path, int language);

    // Lays the notice out for the list's width (again only when it changed),
    // sizes it and returns its height.
    int layoutForWidth(int width);

    void resized() override {}
    bool rightToLeft() const { return mRightToLeft; }
    const std::shared_ptr<Painter>& painter() const { return mPainter; }

private:
    juce::String mPath;
    int mLanguage;
    bool mRightToLeft;
    int mLayoutWidth = 0;
    int mHeight = 0;
    std::shared_ptr<KeDrawingData> mDrawings;
    std::shared_ptr<Painter> mPainter;
};
