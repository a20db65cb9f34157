// Cost of the whole built plug-in per stereo frame, loaded and run through
// JUCE's plug-in hosting as a DAW would: the format wrapper, the processor,
// the DSP host and the chain together. VST3 runs the full grid of rates,
// block sizes, "HQ Mode" and settings; LV2 runs a cross-check row.
//
// Every row runs once per back-end (AVX-512 where the processor has it, AVX2
// with FMA, AVX, SSE4.1): the plug-in takes its instruction-set ceiling from
// the environment when it loads (MRVInstructionSets.h), so the program runs
// itself once per back-end with MRV_ISA_CEILING set, one after the other. With
// MRV_ISA_CEILING already set it runs that back-end's rows alone. A reader
// that closes the output early (a pipe into head) ends the runs quietly.
#include "BenchCeilings.h"
#include "BusySetting.h"
#include "PluginHost.h"

#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// JUCE's Linux message loop, one step: runs what is pending and returns false
// when nothing was. Not in JUCE's headers; JUCE's own run loops call it.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
juce::File bundleFor(mrvhost::Format format)
{
    return juce::File(format == mrvhost::Format::lv2 ? MRV_LV2_BUNDLE : MRV_VST3_BUNDLE);
}

// The hosted parameter with our parameter's name; hosts add parameters of
// their own (bypass, MIDI controllers), so ours are found rather than indexed.
juce::AudioProcessorParameter& hostedParameter(juce::AudioPluginInstance& plugin, int index)
{
    const juce::String name(parameterSpec(index).name);
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(1024) == name)
            return *parameter;
    throw std::runtime_error("the host does not show \"" + name.toStdString() + "\"");
}

void setPlain(juce::AudioPluginInstance& plugin, int index, float plain)
{
    hostedParameter(plugin, index).setValueNotifyingHost(plainToNormalised(index, plain));
}

// Feeds the plug-in the test signal block by block, cycling through one second of it.
class BlockFeeder
{
public:
    BlockFeeder(double rate, int block) : mInput(mrvhost::makeTestSignal(rate, int(rate))), mBlock(2, block) {}

    void processNext(juce::AudioPluginInstance& plugin)
    {
        const int n = mBlock.getNumSamples();
        if (mPosition + n > mInput.getNumSamples())
            mPosition = 0;
        for (int ch = 0; ch < 2; ++ch)
            mBlock.copyFrom(ch, 0, mInput, ch, mPosition, n);
        mPosition += n;
        mMidi.clear();
        plugin.processBlock(mBlock, mMidi);
    }

    void processFor(juce::AudioPluginInstance& plugin, double rate, double seconds)
    {
        for (int done = 0; done < int(rate * seconds); done += mBlock.getNumSamples())
            processNext(plugin);
    }

    const float* output() const { return mBlock.getReadPointer(0); }

private:
    juce::AudioBuffer<float> mInput;
    juce::AudioBuffer<float> mBlock;
    juce::MidiBuffer mMidi;
    int mPosition = 0;
};

// Runs the host's pending messages: a VST3 reports a new latency through the
// host's run loop, which no DAW-like event loop drives here.
void runHostMessages()
{
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// "HQ Mode" builds its chain on a worker thread, then fades over to it: keep
// processing (for at most a few seconds of wall-clock time) until the plug-in
// reports the HQ chain's latency, which it does once the chain is built. The
// fades (0.1 s of audio) follow during the warm-up.
bool switchToHQ(juce::AudioPluginInstance& plugin, BlockFeeder& feeder)
{
    const int standardLatency = plugin.getLatencySamples();
    setPlain(plugin, ParameterIndex::hqMode, 1.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (plugin.getLatencySamples() == standardLatency)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        feeder.processNext(plugin);
        runHostMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // room for the worker, as real time gives
    }
    return true;
}

// Google Benchmark calls a benchmark several times with growing iteration
// counts; one loaded, set and warmed-up plug-in serves all calls of a run.
struct Session
{
    mrvhost::Format format;
    std::vector<int64_t> arguments;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<BlockFeeder> feeder;

    ~Session()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }
};
std::unique_ptr<Session> currentSession;

// The session for these arguments. A new one is made before the previous one
// goes, so the plug-in's module stays loaded between runs. Throws on failure.
Session& sessionFor(mrvhost::Format format, const std::vector<int64_t>& arguments)
{
    if (currentSession != nullptr && currentSession->format == format && currentSession->arguments == arguments)
        return *currentSession;

    const double rate = double(arguments[0]);
    const int block = int(arguments[1]);
    const bool hq = arguments[2] != 0;
    const bool busy = arguments[3] != 0;
    auto session = std::make_unique<Session>();
    session->format = format;
    session->arguments = arguments;
    session->plugin = mrvhost::loadPlugin(format, bundleFor(format), rate, block);
    session->feeder = std::make_unique<BlockFeeder>(rate, block);
    if (busy)
        for (const auto& [index, plain] : mrvtest::busySetting())
            setPlain(*session->plugin, index, plain);
    if (hq && !switchToHQ(*session->plugin, *session->feeder))
        throw std::runtime_error("\"HQ Mode\" did not take effect within 5 s");
    // Past the swap's fades and the parameter smoothing: the steady cost.
    session->feeder->processFor(*session->plugin, rate, 0.3);

    currentSession = std::move(session);
    return *currentSession;
}

// Main-thread CPU time: the machine's other load does not count.
std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Arguments: sample rate, block size, "HQ Mode", busy setting (0: the default preset).
void pluginCost(benchmark::State& state, mrvhost::Format format)
{
    const double rate = double(state.range(0));
    const int block = int(state.range(1));
    const bool hq = state.range(2) != 0;
    const bool busy = state.range(3) != 0;

    Session* session = nullptr;
    try
    {
        session = &sessionFor(format, {state.range(0), state.range(1), state.range(2), state.range(3)});
    }
    catch (const std::exception& e)
    {
        currentSession.reset();
        state.SkipWithError(e.what());
        return;
    }
    auto& plugin = *session->plugin;
    auto& feeder = *session->feeder;

    const auto cpuStart = threadCpuTime();
    for (auto _ : state)
    {
        feeder.processNext(plugin);
        benchmark::DoNotOptimize(feeder.output());
    }
    const double seconds = std::chrono::duration<double>(threadCpuTime() - cpuStart).count();

    const double frames = double(state.iterations()) * block;
    state.counters["ns/frame"] = seconds * 1e9 / frames;
    state.counters["x realtime"] = frames / rate / seconds;
    state.counters["latency"] = plugin.getLatencySamples();
    state.SetLabel(std::string(mrvhost::formatName(format)) + (hq ? ", HQ" : ", standard")
                   + (busy ? ", busy" : ", default preset") + ", " + MRVInstructionSets::nameOf(
                       MRVInstructionSets::active()));
}

// The rows of the back-end this process runs; the names carry it.
void registerRows(const std::string& isa)
{
    benchmark::RegisterBenchmark(("pluginCost/vst3/" + isa).c_str(), pluginCost, mrvhost::Format::vst3)
        ->ArgNames({"rate", "block", "hq", "busy"})
        ->ArgsProduct({{44100, 48000, 96000, 192000}, {64, 512}, {0, 1}, {0, 1}})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("pluginCost/lv2/" + isa).c_str(), pluginCost, mrvhost::Format::lv2)
        ->ArgNames({"rate", "block", "hq", "busy"})
        ->ArgsProduct({{48000}, {64, 512}, {0, 1}, {0, 1}})
        ->Unit(benchmark::kMicrosecond);
}

// A file argument gets the back-end's name before its extension, so the
// children do not write over each other's output.
std::string perBackend(const std::string& argument, const char* isa)
{
    const std::string option = "--benchmark_out=";
    if (argument.rfind(option, 0) != 0)
        return argument;
    const std::string path = argument.substr(option.size());
    const std::size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t at = hasExtension ? dot : path.size();
    return option + path.substr(0, at) + "-" + isa + path.substr(at);
}

// Runs this program once per back-end the processor runs, with the ceiling in
// its environment; 1 when a run failed.
int runEveryBackend(int argc, char** argv)
{
    int status = 0;
    for (MRVBackendKind kind : mrvtest::kBenchCeilings)
    {
        if (kind > MRVInstructionSets::processorKind())
            continue;
        const char* isa = MRVInstructionSets::nameOf(kind);
        std::vector<std::string> arguments(argv, argv + argc);
        for (std::string& argument : arguments)
            argument = perBackend(argument, isa);
        std::vector<char*> pointers;
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::setenv(MRVInstructionSets::kCeilingVariable, isa, 1);
            ::execv("/proc/self/exe", pointers.data());
            std::perror("plugin_bench: exec");
            ::_exit(127);
        }
        int childStatus = 0;
        if (child < 0 || ::waitpid(child, &childStatus, 0) != child)
        {
            std::fprintf(stderr, "plugin_bench: the %s run did not start\n", isa);
            status = 1;
            continue;
        }
        // The reader of the output went away (a pipe into head): the later runs
        // would only die the same way, so stop as any writer to a closed pipe does.
        if (WIFSIGNALED(childStatus) && WTERMSIG(childStatus) == SIGPIPE)
            return status;
        if (WIFSIGNALED(childStatus))
        {
            std::fprintf(stderr, "plugin_bench: the %s run ended by signal %d (%s)\n", isa, WTERMSIG(childStatus),
                         ::strsignal(WTERMSIG(childStatus)));
            status = 1;
        }
        else if (WEXITSTATUS(childStatus) != 0)
        {
            std::fprintf(stderr, "plugin_bench: the %s run failed with status %d\n", isa, WEXITSTATUS(childStatus));
            status = 1;
        }
    }
    return status;
}
} // namespace

// JUCE's hosting needs its runtime for the whole run, and the plug-ins must be
// gone before it shuts down.
int main(int argc, char** argv)
{
    const char* isa = std::getenv(MRVInstructionSets::kCeilingVariable);
    if (isa == nullptr)
        return runEveryBackend(argc, argv);
    // Our own home, so plug-ins a user installed never stand in for the built ones.
    ::setenv("HOME", MRV_BENCH_HOME, 1);
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerRows(MRVInstructionSets::nameOf(MRVInstructionSets::active()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    currentSession.reset();
    return 0;
}
