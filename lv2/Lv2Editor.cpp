/*
 * Puts the processor's editor into the host's window and keeps both sides in step. create takes
 * the plug-in instance and the parent window from the host's features, and the constructor wraps
 * the editor in a Window. Sizes travel both ways: the host's through hostResized, the editor's own
 * through the component listener, with mHostResizing telling them apart so that neither echoes the
 * other. Parameter changes wait in the plug-in's bridge until idle, or the destructor, hands them
 * to the host.
 */
#include "Lv2Editor.h"

#include "Lv2PortLayout.h"
#include "Lv2XConnection.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace
{
// The list ends with a null pointer, and a null list counts as empty. A null result means the
// feature is absent or carries no data.
const void* featureData(const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}
} // namespace

// The component the host's window holds: the processor's editor, sized to
// it, with size requests passed on in both directions.
class Lv2Editor::Window final : public juce::Component, private juce::ComponentListener
{
public:
    Window(KelAudioProcessor& processor, const LV2UI_Resize* resize, float scaleFactor, void* parent)
        : mProcessor(processor), mResize(resize), mEditor(processor.createEditorIfNeeded())
    {
        // Without an editor nothing else is set up; hasEditor then makes create give up.
        if (mEditor == nullptr)
            return;
        setOpaque(true);
        addAndMakeVisible(*mEditor);
        // The scale must be set before editorArea measures, because the area includes the editor's
        // transform: an editor of 400 x 300 at scale 2 needs a window of 800 x 600.
        mEditor->setScaleFactor(scaleFactor);
        const auto bounds = editorArea();
        setSize(bounds.getWidth(), bounds.getHeight());
        addToDesktop(0, parent);
        // Listening starts after the first sizing, so the steps above send the host no requests;
        // requestHostSize below sends the first.
        mEditor->addComponentListener(this);
        setVisible(true);
        requestHostSize();
    }

    ~Window() override
    {
        if (mEditor == nullptr)
            return;
        // The order matters: no callback may arrive during teardown, and the processor must forget
        // its active editor while that editor still exists.
        mEditor->removeComponentListener(this);
        mProcessor.editorBeingDeleted(mEditor.get());
        mEditor.reset();
    }

    bool hasEditor() const { return mEditor != nullptr; }

    void hostResized(int width, int height)
    {
        // The setter puts back the earlier value and not plain false, so the nested one in
        // resized() leaves the flag set until this call ends.
        const juce::ScopedValueSetter<bool> fromHost(mHostResizing, true);
        setSize(width, height);
    }

    void setScaleFactor(float scaleFactor)
    {
        if (mEditor == nullptr)
            return;
        mEditor->setScaleFactor(scaleFactor);
        requestHostSize();
    }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> fromHost(mHostResizing, true);
        if (mEditor != nullptr)
        {
            // The reverse of editorArea: a window of 800 x 600 at scale 2 gives the editor 400 x
            // 300. The editor's constrainer may settle on another size, and the flag keeps that
            // from going back to the host as a request.
            const auto area = mEditor->getLocalArea(this, getLocalBounds());
            mEditor->setBoundsConstrained({area.getWidth(), area.getHeight()});
        }
    }

    // The window is opaque, so it must fill its whole area; black shows wherever the editor does
    // not reach.
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

private:
    juce::Rectangle<int> editorArea() const
    {
        return mEditor != nullptr ? getLocalArea(mEditor.get(), mEditor->getLocalBounds()) : juce::Rectangle<int>();
    }

    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && !mHostResizing)
            requestHostSize();
    }

    void requestHostSize()
    {
        const auto bounds = editorArea();
        if (mResize != nullptr && mResize->ui_resize != nullptr)
            mResize->ui_resize(mResize->handle, bounds.getWidth(), bounds.getHeight());
        // The window follows the editor even when the host offers no resize feature.
        setSize(bounds.getWidth(), bounds.getHeight());
    }

    KelAudioProcessor& mProcessor;
    const LV2UI_Resize* mResize;
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    bool mHostResizing = false;
};

namespace
{
std::optional<float> scaleFactorOption(const LV2_Options_Option* options, const LV2_URID_Map* map)
{
    if (options == nullptr || map == nullptr)
        return std::nullopt;
    const LV2_URID key = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    // The array ends at an entry with key 0 and no value. Type and size are checked before the
    // cast, so an option of another type is passed over, and the float is copied out of the host's
    // memory.
    for (const auto* option = options; option->key != 0 || option->value != nullptr; ++option)
        if (option->key == key && option->type == floatType && option->size == sizeof(float)
            && option->value != nullptr)
            return *static_cast<const float*>(option->value);
    return std::nullopt;
}
} // namespace

Lv2Editor* Lv2Editor::create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                             const LV2_Feature* const* features)
{
    auto* plugin = static_cast<Lv2Plugin*>(const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI)));
    void* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
    if (plugin == nullptr || parent == nullptr || widget == nullptr || write == nullptr || xConnectionLost())
        return nullptr;
    try
    {
        // The unique_ptr destroys the editor on the early return below; after release() it belongs
        // to the host, which ends it through the descriptor's cleanup.
        std::unique_ptr<Lv2Editor> editor(new Lv2Editor(*plugin, write, controller, features));
        if (editor->mWindow == nullptr || !editor->mWindow->hasEditor())
            return nullptr;
        *widget = editor->mWindow->getWindowHandle();
        protectHostFromLostXConnection();
        return editor.release();
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog(juce::String("Plinthwave: no editor: ") + e.what());
        return nullptr;
    }
}

Lv2Editor::Lv2Editor(Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
                     const LV2_Feature* const* features)
    : mPlugin(plugin),
      mWrite(write),
      mController(controller),
      mTouch(static_cast<const LV2UI_Touch*>(featureData(features, LV2_UI__touch))),
      mResize(static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize))),
      mMap(static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map))),
      mScaleFactor(scaleFactorOption(static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options)),
                                     mMap))
{
    // Without a scale from the host the window uses 1, but mScaleFactor stays empty and getOptions
    // then reports none.
    mWindow = std::make_unique<Window>(plugin.processor(), mResize, mScaleFactor.value_or(1.0f),
                                       const_cast<void*>(featureData(features, LV2_UI__parent)));
    // Attached last: if making the window throws, the destructor does not run, and the bridge
    // would go on waiting for an editor that is not there.
    mPlugin.bridge().setEditorAttached(true);
}

Lv2Editor::~Lv2Editor()
{
    // What the editor changed last still reaches the host.
    handChangesToHost();
    // Detaching clears the bridge's record of touched controls, so the hand-over above must come
    // first or the host would miss a release.
    mPlugin.bridge().setEditorAttached(false);
    mWindow.reset();
}

int Lv2Editor::idle()
{
    // Messages run first, so that what they change goes out in the same call.
    mMessageLoop->dispatchPending();
    handChangesToHost();
    return 0;
}

void Lv2Editor::handChangesToHost()
{
    auto& processor = mPlugin.processor();
    mPlugin.bridge().handPendingToHost(
        [this](int index, bool grabbed) {
            if (mTouch != nullptr && mTouch->touch != nullptr)
                mTouch->touch(mTouch->handle, Lv2Port::forParameter(index), grabbed);
        },
        [this, &processor](int index) {
            // The value is read when it is written, so changes between two idle calls merge: 0.2,
            // 0.3, then 0.5 reach the host as one write of 0.5.
            const float plain = processor.mParameters[size_t(index)]->mPlainValue.load();
            mWrite(mController, Lv2Port::forParameter(index), sizeof(float), 0, &plain);
        });
}

int Lv2Editor::hostResized(int width, int height)
{
    if (mWindow != nullptr)
        mWindow->hostResized(width, height);
    return 0;
}

uint32_t Lv2Editor::getOptions(LV2_Options_Option* options)
{
    if (options == nullptr || mMap == nullptr || !mScaleFactor)
        return LV2_OPTIONS_SUCCESS;
    const LV2_URID key = mMap->map(mMap->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = mMap->map(mMap->handle, LV2_ATOM__Float);
    for (auto* option = options; option->key != 0; ++option)
    {
        if (option->context != LV2_OPTIONS_INSTANCE || option->subject != 0 || option->key != key)
            continue;
        option->type = floatType;
        option->size = sizeof(float);
        // Points into this editor, so the host may read it only while the editor lives. Entries
        // that do not match are left as they came.
        option->value = &*mScaleFactor;
    }
    return LV2_OPTIONS_SUCCESS;
}

uint32_t Lv2Editor::setOptions(const LV2_Options_Option* options)
{
    const auto scale = scaleFactorOption(options, mMap);
    // Zero, negative and NaN scales fail this test and leave the earlier scale in place, though
    // the call still reports success.
    if (scale && *scale > 0.0f)
    {
        mScaleFactor = scale;
        if (mWindow != nullptr)
            mWindow->setScaleFactor(*scale);
    }
    return LV2_OPTIONS_SUCCESS;
}
