/*
 * Builds the layer tree from live components and later copies it into the Scaffolds the renderer
 * works on. collectLayerNodes and makeLayerNode call each other down the component tree, narrowing
 * the clip at each level and skipping what is hidden or clipped away. updateFrom walks the
 * finished nodes without touching a component, so the two halves share only the nodes and
 * Scaffolds.
 */
#include "KelLayerNode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace
{
// The clip given in the parent's coordinates, seen from the child and cut to its area.
juce::Rectangle<float> clipInChild(const juce::Component& parent, const juce::Component& child,
                                   juce::Rectangle<float> parentClip)
{
    // A child 100 wide at x -20 in a parent clip from 0 to 200 sees the clip from 20 to 220, cut
    // to 20 to 100.
    const auto local = child.getLocalArea(&parent, parentClip);
    const float left = std::max(0.0f, local.getX());
    const float top = std::max(0.0f, local.getY());
    const float right = std::min(static_cast<float>(child.getWidth()), local.getRight());
    const float bottom = std::min(static_cast<float>(child.getHeight()), local.getBottom());
    // A negative size means no overlap. A zero size passes here, but the collector drops it.
    if (right - left < 0 || bottom - top < 0)
        return {};
    return {left, top, right - left, bottom - top};
}

int32_t focusStateOf(const juce::Component& component)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr)
        return 0;
    if (focused == &component)
        return 1;
    return component.isParentOf(focused) ? 2 : 0;
}
} // namespace

void collectLayerNodes(std::vector<KelLayerNode>& out, const juce::Component& parent,
                       MRVChecked<juce::Rectangle<float>> clip)
{
    if (!clip.isValid())
        clip = juce::Rectangle<float>(0, 0, static_cast<float>(parent.getWidth()),
                                      static_cast<float>(parent.getHeight()));
    for (auto* child : parent.getChildren())
    {
        const auto childClip = clipInChild(parent, *child, clip.get());
        // Skipping a child drops its whole subtree, as nothing below it is visited.
        if (!child->isVisible() || !(childClip.getWidth() > 0 && childClip.getHeight() > 0))
            continue;
        if (auto* skia = dynamic_cast<KelSkiaComponent*>(child))
            out.push_back(makeLayerNode(*skia, childClip));
        else
            collectLayerNodes(out, *child, childClip);
    }
}

KelLayerNode makeLayerNode(KelSkiaComponent& component, juce::Rectangle<float> clip)
{
    KelLayerNode node;
    collectLayerNodes(node.children, component, clip);
    // The search starts at the parent, so an editor passed in itself falls through to the
    // top-level component.
    const juce::Component* reference = component.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (reference == nullptr)
        reference = component.getTopLevelComponent();
    node.position = reference == &component ? juce::Point<float>()
                                            : reference->getLocalPoint(&component, juce::Point<float>());
    node.scaffold = component.scaffold;
    node.alpha = component.getAlpha();
    node.visible = component.isVisible();
    node.focusState = focusStateOf(component);
    node.bounds = component.getBounds();
    node.clip = clip;
    return node;
}

void KelLayerNode::updateFrom(KelSkiaComponent::Scaffold& scaffold, const KelLayerNode& node)
{
    // Compared before the list is replaced below. Order counts as well: A, B becoming B, A is a
    // change, because children are drawn in list order.
    const bool sameChildren = std::equal(scaffold.children.begin(), scaffold.children.end(),
                                         node.children.begin(), node.children.end(),
                                         [](const KelLayerNode& a, const KelLayerNode& b) {
                                             return a.scaffold == b.scaffold;
                                         });
    if (!sameChildren)
        scaffold.needsComposite = true;
    // These values are stored without marking anything; renderLayer finds changes in size, alpha,
    // clip and position against its own last values.
    scaffold.alpha = node.alpha;
    scaffold.visible = node.visible;
    scaffold.focusState = node.focusState;
    scaffold.bounds = node.bounds;
    scaffold.position[0] = node.position.x;
    scaffold.position[1] = node.position.y;
    scaffold.clip[0] = node.clip.getX();
    scaffold.clip[1] = node.clip.getY();
    scaffold.clip[2] = node.clip.getWidth();
    scaffold.clip[3] = node.clip.getHeight();
    // Replacing the list drops this Scaffold's hold on children that left the tree.
    scaffold.children = node.children;
    for (const auto& child : node.children)
        if (child.scaffold)
            updateFrom(*child.scaffold, child);
}
