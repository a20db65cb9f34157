#pragma once
// A layout pane's static background: the pane's drawing ("bg" or "bg-adv")
// with the group labels of its controls ("clump-labels" or
// "clump-labels-adv") in the current theme and language, hiding the elements
// of hidden controls. The pane takes no mouse or keyboard input.
//
// Threads: the editor (message thread) writes the Data through the mover,
// publishes and repaints; paint reads the newest Data and runs on the thread
// that renders the pane image (the render thread). Drawings and drawn* fields
// are used only inside paint. Both panes share one KeDrawingData.

#include "KeDrawingData.h"
#include "KelSkiaJuceComponent.h"
#include "MRVDataMover.h"

#include <memory>
#include <set>

class KelLayoutComponent : public KelTempJuceSkiaComponent
{
public:
    struct Data
    {
        int32_t language = 0; // language index, 0 English
        int32_t theme = 0;    // 1 dark, anything else light
        std::set<int> hiddenParameters;
    };

    // Message thread.
    KelLayoutComponent(int language, int theme, bool advanced);

    void paintSkia(SkCanvas* canvas) override;

    const bool advanced;
    MRVDataMover<Data> dataMover;

private:
    int32_t mDrawnLanguage;
    int32_t mDrawnTheme;
    std::set<int> mDrawnHiddenParameters;
    KeDrawingData::Drawing mBackground;
    KeDrawingData::Drawing mGroupLabels;
    std::shared_ptr<KeDrawingData> mDrawingData;
};
