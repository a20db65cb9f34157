// Compiled into each plug-in module itself, not into a library (where nothing
// would refer to it and the linker would leave it out): installs the window
// when the module loads.
#include "PluginEditorInstall.h"

namespace
{
const bool editorInstalled = (installPluginEditor(), true);
}
