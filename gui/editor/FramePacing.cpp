/*
 * Flattens the layer tree into a depth-first list and compares it with the list kept from the call
 * before; the first non-empty tree therefore counts as changed. The render thread touches only the
 * atomics, never the lists.
 */
#include "FramePacing.h"

bool FramePacing::flatten(const std::vector<KelLayerNode>& nodes, std::vector<LayerShape>& out)
{
    bool dirty = false;
    for (const KelLayerNode& node : nodes)
    {
        LayerShape shape;
        shape.scaffold = node.scaffold.get();
        shape.alpha = node.alpha;
        shape.visible = node.visible;
        shape.focusState = node.focusState;
        shape.bounds[0] = node.bounds.getX();
        shape.bounds[1] = node.bounds.getY();
        shape.bounds[2] = node.bounds.getWidth();
        shape.bounds[3] = node.bounds.getHeight();
        shape.position[0] = node.position.x;
        shape.position[1] = node.position.y;
        shape.clip[0] = node.clip.getX();
        shape.clip[1] = node.clip.getY();
        shape.clip[2] = node.clip.getWidth();
        shape.clip[3] = node.clip.getHeight();
        // Tells nestings apart in the flat list: A holding B and A beside B would otherwise
        // compare equal.
        shape.childCount = node.children.size();
        out.push_back(shape);
        // The recursion stands left of its ||, so a dirty node never cuts the list short.
        dirty = (node.scaffold && node.scaffold->dirty.load()) || dirty;
        dirty = flatten(node.children, out) || dirty;
    }
    return dirty;
}

bool FramePacing::layerTreeChanged(const std::vector<KelLayerNode>& nodes)
{
    mScratch.clear();
    const bool dirty = flatten(nodes, mScratch);
    const bool reshaped = mScratch != mShape;
    mShape.swap(mScratch);
    return dirty || reshaped;
}

void FramePacing::framePresented(bool anotherWanted)
{
    // False leaves an earlier, untaken request standing.
    if (anotherWanted)
        mAnotherWanted.store(true, std::memory_order_release);
    mPresented.fetch_add(1, std::memory_order_acq_rel);
}
