/*
 * Checks how a component tree becomes a tree of layer nodes, how those nodes are copied into the
 * scaffolds that components share with the renderer, and how the message thread and the render
 * thread hand work to each other. The collecting tests build a small tree, turn it into nodes and
 * compare a text form of them. The threaded tests cover painting under the message lock, which
 * depends on this thread dispatching messages, and the snapshot buffers between one writer and one
 * reader.
 */
#include "KelLayerBuffers.h"
#include "KelLayerNode.h"
#include "PaneBackgroundRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
// Declared by hand, so it must match JUCE's own definition. With true it returns false at once
// when no message is waiting.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace
{
using juce::Component;

// Adds nothing to its base, but lets a dynamic_cast tell a Skia component from a plain one in the
// tree.
struct Skia : KelSkiaComponent
{
};

// A component tree owned in one place, built by name.
class Tree
{
public:
    // Every layer is clipped to this 200 × 100 area in the end, so the cases place their
    // components with it in mind.
    Tree() { root.setBounds(0, 0, 200, 100); }

    Component& skia(Component& parent, const char* name, juce::Rectangle<int> bounds)
    {
        return add(parent, std::make_unique<Skia>(), name, bounds);
    }
    Component& plain(Component& parent, const char* name, juce::Rectangle<int> bounds)
    {
        return add(parent, std::make_unique<Component>(), name, bounds);
    }

    // Declared before the owned list and so destroyed after it: the children leave their parents
    // while the root still exists.
    Component root;

private:
    Component& add(Component& parent, std::unique_ptr<Component> c, const char* name, juce::Rectangle<int> bounds)
    {
        c->setName(name);
        c->setBounds(bounds);
        // The parent only refers to the child; ownership goes to the list on the next line.
        parent.addAndMakeVisible(*c);
        owned.push_back(std::move(c));
        // The pointer was moved away, so the reference comes from the list. It stays valid as the
        // list grows, because only the pointers move and not the components.
        return *owned.back();
    }
    std::vector<std::unique_ptr<Component>> owned;
};

// One line per node, children indented: "name clip x,y wxh at px,py".
void describe(const std::vector<KelLayerNode>& nodes, const Tree& tree, int depth, std::vector<std::string>& out)
{
    for (const auto& node : nodes)
    {
        // Stays in the output if no component in the tree has the node's scaffold, so a stray node
        // makes the comparison fail.
        std::string name = "?";
        // A std::function and not a plain lambda, because it has to call itself for the children.
        std::function<void(const Component&)> find = [&](const Component& c) {
            // Nodes carry no name, so the component is found by the scaffold it shares with its
            // node.
            if (auto* s = dynamic_cast<const KelSkiaComponent*>(&c); s && s->scaffold == node.scaffold)
                name = c.getName().toStdString();
            for (auto* child : c.getChildren())
                find(*child);
        };
        find(tree.root);
        std::ostringstream line;
        line << std::string(static_cast<size_t>(depth) * 2, ' ') << name << " clip " << node.clip.getX() << ","
             << node.clip.getY() << " " << node.clip.getWidth() << "x" << node.clip.getHeight() << " at "
             << node.position.x << "," << node.position.y;
        out.push_back(line.str());
        // Children follow their parent directly and two spaces deeper, so the order of lines also
        // shows the nesting.
        describe(node.children, tree, depth + 1, out);
    }
}

struct CollectCase
{
    const char* name;
    std::function<void(Tree&)> build;
    std::vector<std::string> expected;
};

class LayerNodesTest : public ::testing::Test
{
protected:
    // Starts JUCE for each test and makes the test's thread the message thread, which the locking
    // test relies on.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(LayerNodesTest, CollectingFollowsVisibilityClipsAndTheNearestSkiaAncestor)
{
    const CollectCase cases[] = {
        {"a Skia component inside a plain one joins the nearest Skia ancestor, clipped in its own coordinates",
         [](Tree& t) {
             auto& a = t.skia(t.root, "A", {10, 10, 100, 50});
             auto& p = t.plain(a, "P", {5, 5, 80, 40});
             // B sits at 10 + 5 + 70 = 85 across and 10 + 5 + 30 = 45 down in the root. P is 80 ×
             // 40, so from (70, 30) only 10 × 10 of B remains.
             t.skia(p, "B", {70, 30, 30, 20});
         },
         {"A clip 0,0 100x50 at 10,10", "  B clip 0,0 10x10 at 85,45"}},
        {"a child partly outside its parent keeps the part inside",
         [](Tree& t) { t.skia(t.skia(t.root, "A", {0, 0, 100, 50}), "B", {80, 30, 40, 40}); },
         {"A clip 0,0 100x50 at 0,0", "  B clip 0,0 20x20 at 80,30"}},
        {"a child entirely outside gets no node",
         [](Tree& t) { t.skia(t.skia(t.root, "A", {0, 0, 100, 50}), "B", {120, 0, 10, 10}); },
         {"A clip 0,0 100x50 at 0,0"}},
        {"a child hanging over the top-left corner is clipped from its own origin",
         [](Tree& t) { t.skia(t.root, "A", {-10, -5, 30, 20}); },
         {"A clip 10,5 20x15 at -10,-5"}},
        {"an invisible child and everything below it get no node",
         [](Tree& t) {
             auto& b = t.skia(t.root, "B", {0, 0, 50, 50});
             t.skia(b, "C", {0, 0, 10, 10});
             // C keeps its own visible flag, so it is left out only because the walk stops at B.
             b.setVisible(false);
             t.skia(t.root, "D", {60, 0, 10, 10});
         },
         {"D clip 0,0 10x10 at 60,0"}},
        {"a child without area gets no node",
         [](Tree& t) { t.skia(t.root, "A", {10, 10, 0, 10}); }, {}},
        {"a plain ancestor's area clips a Skia descendant",
         [](Tree& t) { t.skia(t.plain(t.root, "P", {0, 0, 50, 50}), "A", {40, 40, 30, 30}); },
         {"A clip 0,0 10x10 at 40,40"}},
        {"an ancestor's transform moves the position and not the clip",
         [](Tree& t) {
             auto& p = t.plain(t.root, "P", {0, 0, 100, 50});
             p.setTransform(juce::AffineTransform::scale(2.0f));
             // Scaling by 2 moves the origin from (10, 10) to (20, 20), while the clip stays 20 ×
             // 20 in A's own units.
             t.skia(p, "A", {10, 10, 20, 20});
         },
         {"A clip 0,0 20x20 at 20,20"}},
        {"siblings keep their child order",
         [](Tree& t) {
             t.skia(t.root, "A", {0, 0, 10, 10});
             // The two overlap, so their order decides which one is drawn over the other.
             t.skia(t.root, "B", {5, 5, 10, 10});
         },
         {"A clip 0,0 10x10 at 0,0", "B clip 0,0 10x10 at 5,5"}},
    };
    for (const CollectCase& c : cases)
    {
        Tree tree;
        c.build(tree);
        std::vector<KelLayerNode> nodes;
        // The root is a plain component and gets no node itself, so the list starts with the
        // topmost Skia components.
        collectLayerNodes(nodes, tree.root, {});
        std::vector<std::string> lines;
        describe(nodes, tree, 0, lines);
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

TEST_F(LayerNodesTest, ANodeCarriesTheComponentsScaffoldOpacityAndBounds)
{
    Tree tree;
    auto& a = dynamic_cast<Skia&>(tree.skia(tree.root, "A", {3, 4, 50, 60}));
    a.setAlpha(0.25f);
    const KelLayerNode node = makeLayerNode(a, {0, 0, 50, 60});
    EXPECT_EQ(node.scaffold, a.scaffold);
    // Compared with the getter and not with 0.25, because JUCE stores opacity in 8 bits: 0.25
    // comes back as 64/255, about 0.251.
    EXPECT_FLOAT_EQ(node.alpha, a.getAlpha());
    EXPECT_TRUE(node.visible);
    EXPECT_EQ(node.focusState, 0);
    // The bounds are those within the parent, (3, 4), and not the local ones that start at 0.
    EXPECT_EQ(node.bounds, juce::Rectangle<int>(3, 4, 50, 60));
}

// updateFrom: which changes of the child list mark the parent layer for compositing.
struct ChildListCase
{
    const char* name;
    std::vector<int> before; // indices into three scaffolds
    std::vector<int> after;
    // Expected value of needsComposite after the second update.
    bool marks;
};

TEST_F(LayerNodesTest, AChangedChildListMarksTheLayerAndGeometryIsCopiedAllTheWayDown)
{
    // Replacing and reordering keep the number of children, so comparing only the counts would
    // miss both.
    const ChildListCase cases[] = {
        {"same children", {0, 1}, {0, 1}, false},
        {"none before or after", {}, {}, false},
        {"a child added", {0}, {0, 1}, true},
        {"a child removed", {0, 1}, {0}, true},
        {"a child replaced", {0, 1}, {0, 2}, true},
        {"children reordered", {0, 1}, {1, 0}, true},
    };
    for (const ChildListCase& c : cases)
    {
        std::shared_ptr<KelSkiaComponent::Scaffold> children[3] = {
            std::make_shared<KelSkiaComponent::Scaffold>(), std::make_shared<KelSkiaComponent::Scaffold>(),
            std::make_shared<KelSkiaComponent::Scaffold>()};
        KelSkiaComponent::Scaffold parent;
        // Each child's index is written into its geometry, so a mix-up shows: index 2 gives bounds
        // (2, 0, 12, 10) and position (2, 2).
        const auto nodeWith = [&](const std::vector<int>& indices) {
            KelLayerNode node;
            for (int i : indices)
            {
                KelLayerNode child;
                child.scaffold = children[i];
                child.bounds = {i, 0, 10 + i, 10};
                child.position = {static_cast<float>(i), 2.0f};
                node.children.push_back(child);
            }
            return node;
        };
        KelLayerNode::updateFrom(parent, nodeWith(c.before));
        // The first update may have set the flag itself, so it is cleared to let only the second
        // one count.
        parent.needsComposite = false;
        KelLayerNode after = nodeWith(c.after);
        // Opacity, focus, bounds, position and clip change in every case, yet the unchanged child
        // lists expect no mark: these values are copied without asking for compositing.
        after.alpha = 0.5f;
        after.focusState = 2;
        after.bounds = {1, 2, 3, 4};
        after.position = {5.5f, 6.5f};
        after.clip = {0, 1, 2, 3};
        KelLayerNode::updateFrom(parent, after);

        EXPECT_EQ(parent.needsComposite, c.marks) << c.name;
        EXPECT_EQ(parent.children.size(), c.after.size()) << c.name;
        EXPECT_FLOAT_EQ(parent.alpha, 0.5f);
        EXPECT_EQ(parent.focusState, 2);
        EXPECT_EQ(parent.bounds, juce::Rectangle<int>(1, 2, 3, 4));
        EXPECT_FLOAT_EQ(parent.position[1], 6.5f);
        // Index 3 holds the height, 3; a bottom edge would be 1 + 3 = 4.
        EXPECT_FLOAT_EQ(parent.clip[3], 3.0f);
        for (int i : c.after)
        {
            // Read from the children's own scaffolds, which shows that the update went below the
            // parent.
            EXPECT_EQ(children[i]->bounds, juce::Rectangle<int>(i, 0, 10 + i, 10)) << c.name;
            EXPECT_FLOAT_EQ(children[i]->position[0], static_cast<float>(i)) << c.name;
        }
    }
}

struct RedPane : Component
{
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colours::red);
        // Fills the pane completely, so any pixel still transparent was not reached by painting.
        g.fillRect(getLocalBounds());
    }
};

juce::Image clearImage()
{
    // Cleared to transparent and kept in ordinary memory, so the pixels can be painted on one
    // thread and read on another.
    return juce::Image(juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
}

TEST_F(LayerNodesTest, PaneBackgroundsArePaintedUnderTheMessageLockOrNotAtAll)
{
    RedPane pane;
    pane.setBounds(0, 0, 10, 10);
    // All three renders share this one lock, so that the last one can be aborted from this thread.
    juce::MessageManager::Lock lock;

    juce::Image onMessageThread = clearImage();
    // This already is the message thread, so the lock is granted without waiting for a dispatch.
    EXPECT_TRUE(renderComponentToFrameBuffer(pane, onMessageThread, 2.0f, lock));
    EXPECT_EQ(onMessageThread.getPixelAt(19, 19), juce::Colours::red) << "painted at twice the size";

    // From the render thread: granted when the message thread next dispatches.
    juce::Image granted = clearImage();
    // -1 means the render has not returned yet; 0 and 1 are its two answers.
    std::atomic<int> result{-1};
    std::thread render([&] { result = renderComponentToFrameBuffer(pane, granted, 1.0f, lock) ? 1 : 0; });
    // The render thread gets the lock only when this thread dispatches its request, so joining it
    // without this loop would wait for ever.
    while (result.load() == -1)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    render.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(granted.getPixelAt(5, 5), juce::Colours::red);
    // At scale 1 the pane covers only 10 × 10 of the 20 × 20 image, so the rest stays transparent.
    EXPECT_EQ(granted.getPixelAt(15, 15).getAlpha(), 0);

    // The message thread is busy (it dispatches nothing) and the owner gives
    // up the request, as the editor does when it detaches the GL context.
    juce::Image aborted = clearImage();
    result = -1;
    std::thread blocked([&] { result = renderComponentToFrameBuffer(pane, aborted, 1.0f, lock) ? 1 : 0; });
    // Gives the thread time to ask for the lock. Nothing is dispatched meanwhile, so the request
    // cannot be granted.
    juce::Thread::sleep(30);
    EXPECT_EQ(result.load(), -1) << "waits for the message thread";
    // Wakes the waiting thread with a refusal. The join would otherwise never return, as this
    // thread dispatches nothing.
    lock.abort();
    blocked.join();
    EXPECT_EQ(result.load(), 0);
    // A refused render must leave the image untouched, since painting without the lock could meet
    // changes to the component.
    EXPECT_EQ(aborted.getPixelAt(5, 5).getAlpha(), 0);
    // Drain the request the aborted wait left queued.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

TEST(LayerBuffers, FramesWithoutANewTickCompositeTheSameSnapshotAndTheNewestWins)
{
    KelLayerBuffers buffers;
    EXPECT_EQ(buffers.take(), nullptr) << "nothing before the first tick";

    buffers.writerSnapshot().value = 1;
    buffers.publish();
    // Gives a pointer into the buffers and not a copy, so the checks below can compare addresses.
    const KelLayerSnapshot* first = buffers.take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(buffers.take(), first) << "a second frame draws the same snapshot again";

    // Two ticks pass without a frame between them, so 2 is overwritten or skipped and the next
    // frame gets 3.
    for (int value : {2, 3})
    {
        // Checked on both ticks, because the second one must also avoid the buffer the frame still
        // holds.
        EXPECT_NE(&buffers.writerSnapshot(), first) << "the writer never fills what the frame draws";
        buffers.writerSnapshot().value = value;
        buffers.publish();
    }
    const KelLayerSnapshot* newest = buffers.take();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->value, 3);
    EXPECT_EQ(buffers.take(), newest);
}

TEST(LayerBuffers, AFrameNeverTakesAnOlderSnapshotAsNew)
{
    KelLayerBuffers buffers;
    constexpr int ticks = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int value = 1; value <= ticks; ++value)
        {
            buffers.writerSnapshot().value = value;
            buffers.publish();
        }
        // Set after the last publish, so a reader that sees it knows the final value has been
        // published.
        done.store(true);
    });
    int last = 0;
    int backwards = 0;
    // Goes on after the writer is done until the final value has been taken, as the last snapshot
    // may arrive between two checks.
    while (!done.load() || last < ticks)
    {
        // Null until the first publish, since the reader may start before the writer.
        if (const KelLayerSnapshot* s = buffers.take())
        {
            // An equal value is allowed, because a frame without a new tick gets the same snapshot
            // again.
            if (s->value < last)
                ++backwards;
            last = s->value;
        }
    }
    writer.join();
    EXPECT_EQ(backwards, 0);
    // Values between may be skipped, but the last one published must arrive.
    EXPECT_EQ(last, ticks);
}
} // namespace
