#pragma once
// The layer tree: one node per visible Skia component with its geometry,
// opacity and clip, collected from the component tree on the message thread
// and taken over by the render thread, which never touches a component.
//
// How the render thread reads component geometry: only through these nodes.
// The editor's timer collects them on the message thread and publishes them
// (KelLayerBuffers); each frame copies a node's fields into its component's
// Scaffold (updateFrom). A frame therefore sees one consistent tree however
// the components change meanwhile, and a component destroyed after a tick
// is still drawn from its Scaffold until the next tick. The one exception is
// the pane backgrounds, which the framework's renderer paints from the live
// components: the render thread holds the message manager's lock for that
// (PaneBackgroundRender.h), only when the window's size or scale changed.
//
// Threads: collectLayerNodes and makeLayerNode on the message thread;
// updateFrom on the render thread. Nodes hold their Scaffolds by shared
// pointer, keeping them alive for as long as any snapshot or frame copy refers
// to them.

#include "KelSkiaComponent.h"

#include <MRVChecked.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

struct KelLayerNode
{
    std::shared_ptr<KelSkiaComponent::Scaffold> scaffold;
    float alpha = 1.0f;
    bool visible = false;
    int32_t focusState = 0; // 1 has the keyboard focus, 2 contains the focused component
    juce::Rectangle<int> bounds;              // relative to the parent component
    juce::Point<float> position;              // origin in editor coordinates, ancestors' transforms applied
    juce::Rectangle<float> clip;              // visible part, in the component's own coordinates
    std::vector<KelLayerNode> children;

    // Render thread: takes the node's geometry and children into its Scaffold,
    // and those of every node below into theirs. A changed child list marks
    // the layer for compositing.
    static void updateFrom(KelSkiaComponent::Scaffold& scaffold, const KelLayerNode& node);
};

// Message thread: appends the nodes of the parent's visible Skia descendants,
// in child order. A child of a plain component joins the nearest Skia
// ancestor's node (or the output). An unset clip means the parent's whole area.
void collectLayerNodes(std::vector<KelLayerNode>& out, const juce::Component& parent,
                       MRVChecked<juce::Rectangle<float>> clip);

// Message thread: the node of one component, its children collected. Its
// position is measured from the nearest juce::AudioProcessorEditor above it,
// or from the top-level component when there is none.
KelLayerNode makeLayerNode(KelSkiaComponent& component, juce::Rectangle<float> clip);

// Deep copy, children included (the vector's own copy is deep).
inline std::vector<KelLayerNode> copyLayerNodes(const std::vector<KelLayerNode>& nodes)
{
    return nodes;
}
