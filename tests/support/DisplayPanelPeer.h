#pragma once
// Lets a display-panel test put a display of its own making (one that records
// or reshapes what the panel hands it) in place of the panel's, or remove it.
// Call it on the thread that stands in for the render thread.

#include "KelSketchPublic.h"

#include <memory>
#include <mutex>
#include <utility>

struct KelSketchPublicTestPeer
{
    static void replaceDisplay(KelSketchPublic& panel, std::unique_ptr<MRV0417KelSketch> next)
    {
        std::lock_guard<std::recursive_mutex> lock(panel.mutex);
        panel.display = std::move(next);
    }
};
