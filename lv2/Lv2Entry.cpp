// The two functions an LV2 host looks up in the plug-in's binary: the
// plug-in's descriptor and its editor's. Nothing thrown leaves them.
#include "Lv2Editor.h"

#include "DroppedErrors.h"
#include "Lv2Plugin.h"
#include "ProductConstants.h"

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>

namespace
{
// The UI descriptor keeps a pointer into this string, so it must live as long as the binary is
// loaded and be defined above the descriptor: initialisation runs from top to bottom.
const std::string editorUri = std::string(productPageUrl) + ":UI";

Lv2Plugin* pluginOf(LV2_Handle handle) { return static_cast<Lv2Plugin*>(handle); }
// The cast is right only for handles that came from Lv2Editor::create, as a pointer of this same
// type.
Lv2Editor* editorOf(LV2UI_Handle handle) { return static_cast<Lv2Editor*>(handle); }

// The host calls these through C function pointers, which an exception must not cross, so a
// failure is recorded and becomes an error status.
const LV2_State_Interface stateInterface{
    [](LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
       const LV2_Feature* const*) -> LV2_State_Status {
        try
        {
            return pluginOf(instance)->save(store, handle);
        }
        catch (...)
        {
            DroppedErrors::recordCurrentException("LV2 state save");
            return LV2_STATE_ERR_UNKNOWN;
        }
    },
    [](LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
       const LV2_Feature* const*) -> LV2_State_Status {
        try
        {
            return pluginOf(instance)->restore(retrieve, handle);
        }
        catch (...)
        {
            DroppedErrors::recordCurrentException("LV2 state restore");
            return LV2_STATE_ERR_UNKNOWN;
        }
    }};

// The entries are matched by position alone. Activate, deactivate and cleanup have the same
// signature, so swapping them would still compile.
const LV2_Descriptor pluginDescriptor{
    productPageUrl,
    [](const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle {
        try
        {
            return Lv2Plugin::create(sampleRate, features);
        }
        catch (...)
        {
            DroppedErrors::recordCurrentException("LV2 instantiation");
            // Null tells the host that no instance was made.
            return nullptr;
        }
    },
    [](LV2_Handle instance, uint32_t port, void* data) { pluginOf(instance)->connect(port, data); },
    [](LV2_Handle instance) { pluginOf(instance)->activate(); },
    [](LV2_Handle instance, uint32_t frames) { pluginOf(instance)->run(frames); },
    [](LV2_Handle instance) { pluginOf(instance)->deactivate(); },
    [](LV2_Handle instance) { delete pluginOf(instance); },
    [](const char* uri) -> const void* {
        // Compared by content, since the host passes its own copy of the URI. The interface is
        // static, so the host may keep the pointer.
        return std::strcmp(uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
    }};

const LV2UI_Idle_Interface idleInterface{[](LV2UI_Handle ui) { return editorOf(ui)->idle(); }};

// The host resizes the editor through the handle it has of the UI.
const LV2UI_Resize resizeInterface{nullptr, [](LV2UI_Feature_Handle ui, int width, int height) {
                                       // The host passes the UI's handle as the first argument, so
                                       // the struct's own handle stays null. In the other
                                       // direction, Lv2Editor passes the handle from the host's
                                       // struct.
                                       return editorOf(ui)->hostResized(width, height);
                                   }};

// The parameter type is LV2_Handle, but the host gets this interface from the UI descriptor, so
// the handle is an Lv2Editor and not an Lv2Plugin.
const LV2_Options_Interface optionsInterface{
    [](LV2_Handle ui, LV2_Options_Option* options) { return editorOf(ui)->getOptions(options); },
    [](LV2_Handle ui, const LV2_Options_Option* options) { return editorOf(ui)->setOptions(options); }};

const LV2UI_Descriptor editorDescriptor{
    editorUri.c_str(),
    [](const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
       LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle {
        try
        {
            return Lv2Editor::create(write, controller, widget, features);
        }
        catch (...)
        {
            // Lv2Editor::create already logs a std::exception and returns null; this catches what
            // is thrown of other types.
            DroppedErrors::recordCurrentException("LV2 window creation");
            return nullptr;
        }
    },
    [](LV2UI_Handle ui) { delete editorOf(ui); },
    // Host changes reach the processor through the ports; the editor shows
    // the processor's values, so it needs no port events.
    [](LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {},
    [](const char* uri) -> const void* {
        if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;
        if (std::strcmp(uri, LV2_UI__resize) == 0)
            return &resizeInterface;
        if (std::strcmp(uri, LV2_OPTIONS__interface) == 0)
            return &optionsInterface;
        return nullptr;
    }};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // A host counts up from 0 until it gets null, so index 1 ends the list after the one plug-in.
    return index == 0 ? &pluginDescriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &editorDescriptor : nullptr;
}
