// A node's position measured from the editor, through the editor's scale.

#include "KelLayerNode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The only KelSkiaComponent in the tree, which is why exactly one node is expected.
struct Skia : KelSkiaComponent
{
};

// Exists because an AudioProcessorEditor needs a processor to refer to. The overrides do nothing
// and return the plainest valid values.
struct SilentProcessor : juce::AudioProcessor
{
    const juce::String getName() const override { return "silent"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

struct Editor : juce::AudioProcessorEditor
{
    explicit Editor(juce::AudioProcessor& p) : AudioProcessorEditor(p) {}
};

class EditorPositionTest : public ::testing::Test
{
protected:
    // Starts JUCE's GUI and message system before the test body and shuts it down after the body's
    // components are gone.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(EditorPositionTest, PositionsAreMeasuredFromTheEditorWithItsScaleApplied)
{
    // Declared before the editor so that it is destroyed after it; the editor keeps a reference to
    // it.
    SilentProcessor processor;
    juce::Component host;
    host.setBounds(0, 0, 400, 300);
    Editor editor(processor);
    editor.setBounds(30, 40, 300, 200);
    host.addAndMakeVisible(editor);
    juce::Component content;
    content.setBounds(0, 0, 150, 100);
    content.setTransform(juce::AffineTransform::scale(2.0f));
    editor.addAndMakeVisible(content);
    Skia control;
    control.setBounds(5, 6, 20, 10);
    content.addAndMakeVisible(control);

    std::vector<KelLayerNode> nodes;
    collectLayerNodes(nodes, host, {});
    ASSERT_EQ(nodes.size(), 1u);
    // The control sits at (5, 6) in content that is scaled by 2, giving (10, 12). Adding the
    // editor's offset of (30, 40) in the host would give (40, 52).
    EXPECT_EQ(nodes[0].position, juce::Point<float>(10, 12)) << "in editor coordinates, the host's offset left out";
    // The clip stays in the control's own unscaled coordinates.
    EXPECT_EQ(nodes[0].clip, juce::Rectangle<float>(0, 0, 20, 10));
    // Must run while the editor still exists, before the locals are destroyed.
    editor.processor.editorBeingDeleted(&editor);
}

} // namespace
