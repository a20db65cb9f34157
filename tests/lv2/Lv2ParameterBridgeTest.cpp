// What passes between the LV2 control ports and the parameters: host values
// are applied when the host changes them and only then, a restored state is
// not undone by ports the host never set, the plug-in's own gestures hold
// their parameter, and the plug-in's changes reach the host as touch, value,
// release.
#include "Lv2ParameterBridge.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
class FakeParameters : public Lv2ParameterBridge::Parameters
{
public:
    float plainValue(int index) const override { return values[size_t(index)]; }
    void setPlainFromHost(int index, float plain) override
    {
        values[size_t(index)] = plain;
        applied.push_back(index);
    }
    std::array<float, numParameters> values{};
    std::vector<int> applied;
};

struct Ports
{
    Ports()
    {
        for (size_t i = 0; i < buffers.size(); ++i)
            pointers[i] = &buffers[i];
    }
    std::array<float, numParameters> buffers{};
    Lv2ParameterBridge::Ports pointers{};
};

// The host's side of an editor, as text: "+5" touch, "5=1.5" value, "-5" release.
std::vector<std::string> handToHost(Lv2ParameterBridge& bridge, const FakeParameters& parameters)
{
    std::vector<std::string> log;
    bridge.handPendingToHost(
        [&](int index, bool grabbed) { log.push_back((grabbed ? "+" : "-") + std::to_string(index)); },
        [&](int index) {
            char text[32];
            std::snprintf(text, sizeof(text), "%d=%g", index, double(parameters.values[size_t(index)]));
            log.emplace_back(text);
        });
    return log;
}

TEST(Lv2ParameterBridge, AppliesWhatTheHostChangesAndNothingElse)
{
    Lv2ParameterBridge bridge;
    FakeParameters parameters;
    Ports ports;
    ports.buffers[5] = 6.0f;

    // The first block takes every port the host set; what the plug-in
    // changes afterwards stays while the ports hold still.
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_EQ(parameters.values[5], 6.0f);
    parameters.applied.clear();
    parameters.values[5] = -3.0f; // the editor, say
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_TRUE(parameters.applied.empty());
    EXPECT_EQ(parameters.values[5], -3.0f);

    // A host change applies, once.
    ports.buffers[5] = 1.5f;
    bridge.takeHostValues(ports.pointers, parameters);
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_EQ(parameters.applied, std::vector<int>{5});
    EXPECT_EQ(parameters.values[5], 1.5f);

    // A port the host leaves unconnected and a value that is no number are skipped.
    ports.pointers[7] = nullptr;
    ports.buffers[8] = std::numeric_limits<float>::quiet_NaN();
    parameters.applied.clear();
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_TRUE(parameters.applied.empty());
}

TEST(Lv2ParameterBridge, PortsHeldAtARestoreDoNotOverwriteTheRestoredState)
{
    Lv2ParameterBridge bridge;
    FakeParameters parameters;
    Ports ports; // a host that never set the parameter ports: all at 0
    bridge.takeHostValues(ports.pointers, parameters);

    // A state written before the parameters were ports sets the parameters
    // and leaves the ports as they are.
    parameters.values[5] = 6.0f;
    bridge.changedByPlugin(5);
    bridge.adoptPortValues(ports.pointers);
    bridge.keepPendingWhereHostDiffers(ports.pointers, parameters);
    parameters.applied.clear();
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_TRUE(parameters.applied.empty());
    EXPECT_EQ(parameters.values[5], 6.0f);

    // An editor tells the host of the restored value the host does not hold,
    // and of no other.
    bridge.setEditorAttached(true);
    EXPECT_EQ(handToHost(bridge, parameters), std::vector<std::string>{"5=6"});

    // A later host change still applies.
    ports.buffers[5] = 2.0f;
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_EQ(parameters.values[5], 2.0f);
}

// Some hosts restore a state into a fresh instance before they connect its
// control ports: the values the ports first show are the host's defaults and
// do not overwrite the state; what the host sets after them applies.
TEST(Lv2ParameterBridge, PortsConnectedAfterARestoreDoNotOverwriteTheRestoredState)
{
    Lv2ParameterBridge bridge;
    FakeParameters parameters;
    parameters.values[5] = 6.0f;
    bridge.adoptPortValues(Lv2ParameterBridge::Ports{});

    Ports ports;
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_TRUE(parameters.applied.empty());
    EXPECT_EQ(parameters.values[5], 6.0f);

    ports.buffers[5] = 0.5f;
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_EQ(parameters.applied, std::vector<int>{5});
    EXPECT_EQ(parameters.values[5], 0.5f);
}

TEST(Lv2ParameterBridge, AGestureReachesTheHostAsTouchValueRelease)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::string>> steps; // calls between hand-overs: b(egin), c(hange), e(nd)
        std::vector<std::vector<std::string>> told;  // what each hand-over tells the host
    };
    const std::vector<Case> cases{
        {"within one idle call", {{"b", "c", "e"}}, {{"+3", "3=7", "-3"}}},
        {"over three idle calls", {{"b", "c"}, {"c"}, {"e"}}, {{"+3", "3=7"}, {"3=7"}, {"-3"}}},
        {"ended and begun again before the host heard", {{"b", "c"}, {"e", "b", "c"}, {"e"}},
         {{"+3", "3=7"}, {"3=7"}, {"-3"}}},
        {"a value without a gesture", {{"c"}}, {{"3=7"}}},
        {"a gesture that changed nothing", {{"b", "e"}}, {{"+3", "-3"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Lv2ParameterBridge bridge;
        FakeParameters parameters;
        parameters.values[3] = 7.0f;
        bridge.setEditorAttached(true);
        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            for (const auto& call : c.steps[s])
            {
                if (call == "b")
                    bridge.gestureBegan(3);
                else if (call == "c")
                    bridge.changedByPlugin(3);
                else
                    bridge.gestureEnded(3);
            }
            EXPECT_EQ(handToHost(bridge, parameters), c.told[s]) << "hand-over " << s;
        }
        EXPECT_TRUE(handToHost(bridge, parameters).empty());
    }
}

TEST(Lv2ParameterBridge, APluginGestureHoldsItsParameterUntilTheHostHasHeardItsEnd)
{
    Lv2ParameterBridge bridge;
    FakeParameters parameters;
    Ports ports;
    bridge.takeHostValues(ports.pointers, parameters);
    bridge.setEditorAttached(true);

    // The host's copy lags the editor during a drag: its stale values are not applied.
    bridge.gestureBegan(5);
    parameters.values[5] = 4.0f;
    bridge.changedByPlugin(5);
    ports.buffers[5] = 1.0f;
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_EQ(parameters.values[5], 4.0f);
    bridge.gestureEnded(5);
    ports.buffers[5] = 2.0f;
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_EQ(parameters.values[5], 4.0f) << "released before the editor told the host";
    EXPECT_TRUE(bridge.isHeld(5));

    handToHost(bridge, parameters);
    EXPECT_FALSE(bridge.isHeld(5));
    ports.buffers[5] = 4.5f;
    bridge.takeHostValues(ports.pointers, parameters);
    EXPECT_EQ(parameters.values[5], 4.5f);

    // Without an editor nothing hands the end over: the hold ends with the gesture.
    Lv2ParameterBridge headless;
    headless.gestureBegan(2);
    EXPECT_TRUE(headless.isHeld(2));
    headless.gestureEnded(2);
    EXPECT_FALSE(headless.isHeld(2));
    // Closing the editor releases a hold that only waited for it.
    bridge.gestureBegan(1);
    bridge.gestureEnded(1);
    EXPECT_TRUE(bridge.isHeld(1));
    bridge.setEditorAttached(false);
    EXPECT_FALSE(bridge.isHeld(1));
}
} // namespace
