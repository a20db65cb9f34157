// Renders a fixed table of chain settings (every slope, processing mode,
// "HQ Mode" and "Linear Phase" values, mix extremes, sweeps and switches mid
// file) and either stores the outputs or compares them with stored ones. Built
// from two revisions of the chain it shows how deep a change of the chain's
// arithmetic nulls against the old output, case by case.
//
//   chain_null_render write DIR     stores one raw float file per case in DIR
//   chain_null_render compare DIR   renders again and prints the null depth
//                                   (dB of the largest difference) per case;
//                                   exits 1 when a case nulls above −140 dB
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "Noise.h"
#include "ParameterIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace ParameterIndex;
using Settings = std::vector<std::pair<unsigned, float>>;

constexpr unsigned kFrames = 36000; // 0.75 s at 48 kHz
constexpr double kRate = 48000.0;

struct Case
{
    // Also the stem of the stored file's name, so it has to be unique in the table and the same in
    // the write and compare runs.
    std::string name;
    bool hq;
    unsigned block;
    Settings start;
    // Changes on top of start; parameters that are not listed keep their values.
    Settings third; // applied after a third of the file
    Settings twoThirds;
};

const Settings kBusy{
    {lowCutOn, 1.0f},   {lowCutFreq, 60.0f},     {lowCutSlope, 48.0f},  {highCutOn, 1.0f},
    {highCutFreq, 14000.0f}, {highCutSlope, 48.0f}, {bassOn, 1.0f},    {bassFreq, 180.0f},
    {bassGain, 4.5f},   {bassSlope, 70.0f},      {trebleOn, 1.0f},      {trebleFreq, 6000.0f},
    {trebleGain, -3.0f}, {trebleSlope, 30.0f},   {masterAir, 40.0f},    {masterMix, 90.0f},
    {masterGain, -1.5f}, {processingMode, 3.0f}, {linearPhase, 50.0f},
};

// Changes are appended, not merged, and win because apply() goes through the list in order: a mix
// of 0 on top of kBusy sends masterMix 90 and then 0, both before the first block.
Settings with(Settings base, const Settings& changes)
{
    for (const auto& change : changes)
        base.push_back(change);
    return base;
}

// Gives 92 cases: 22 for each pairing of block size and variant, and 4 for the linear phase
// extremes. A name is put together from its parts, as in slope27_hq_b64.
std::vector<Case> cases()
{
    std::vector<Case> table;
    for (unsigned block : {512u, 64u})
    {
        const std::string b = "_b" + std::to_string(block);
        for (bool hq : {false, true})
        {
            const std::string h = hq ? "_hq" : "_std";
            table.push_back({"defaults" + h + b, hq, block, {}, {}, {}});
            table.push_back({"busy" + h + b, hq, block, kBusy, {}, {}});
            // The slope goes into the name as an integer, so a fractional value here could give
            // two cases the same file.
            for (float slope : {6.0f, 12.0f, 18.0f, 24.0f, 27.0f, 30.0f, 36.0f, 42.0f, 45.0f, 48.0f})
                table.push_back({"slope" + std::to_string(int(slope)) + h + b, hq, block,
                                 {{lowCutOn, 1.0f}, {lowCutFreq, 120.0f}, {lowCutSlope, slope},
                                  {highCutOn, 1.0f}, {highCutFreq, 9000.0f}, {highCutSlope, slope}},
                                 {},
                                 {}});
            for (float mode : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f})
                table.push_back({"mode" + std::to_string(int(mode)) + h + b, hq, block,
                                 with(kBusy, {{processingMode, mode}}), {}, {}});
            table.push_back({"listen" + h + b, hq, block,
                             with(kBusy, {{processingMode, 2.0f}, {processingModeListen, 1.0f}}), {}, {}});
            for (float mix : {0.0f, 100.0f})
                table.push_back({"mix" + std::to_string(int(mix)) + h + b, hq, block,
                                 with(kBusy, {{masterMix, mix}}), {}, {}});
            // Slopes and cut switches moving mid file: the banks' crossfades.
            table.push_back({"sweep" + h + b, hq, block, with(kBusy, {{lowCutSlope, 12.0f}, {highCutSlope, 9.0f}}),
                             {{lowCutSlope, 45.0f}, {highCutSlope, 33.0f}, {lowCutFreq, 200.0f}},
                             {{lowCutOn, 0.0f}, {highCutSlope, 6.0f}, {highCutFreq, 3000.0f}}});
            table.push_back({"switch" + h + b, hq, block, {{lowCutSlope, 30.0f}, {highCutSlope, 18.0f}},
                             {{lowCutOn, 1.0f}, {highCutOn, 1.0f}},
                             {{highCutOn, 0.0f}, {lowCutSlope, 24.0f}}});
        }
        // These two shares run in the HQ variant only; kBusy itself carries the middle value of
        // 50.
        for (float share : {0.0f, 100.0f})
            table.push_back({"linear" + std::to_string(int(share)) + "_hq" + b, true, block,
                             with(kBusy, {{linearPhase, share}}), {}, {}});
    }
    return table;
}

void apply(MRV0417DSP& chain, const Settings& settings)
{
    for (const auto& [index, value] : settings)
        chain.setParameter(index, value, false);
}

// Interleaved stereo output of one case.
std::vector<float> render(const Case& c)
{
    // A new chain for each case keeps state from leaking from one to the next. The starting
    // settings go in after the reset and before the first block.
    MRV0417DSP chain(mrvtest::hostConfig(c.block, kRate), c.hq ? 1 : 0);
    chain.reset();
    apply(chain, c.start);
    // Fixed seeds, so that the write and compare runs feed the chain the same input.
    std::vector<float> in[2] = {mrvtest::noise(kFrames, 17), mrvtest::noise(kFrames, 91)};
    // The left channel alone gets a sine sweep on top of halved noise, so the channels differ in
    // kind. Its phase is i * i / 12000, a step of about i / 6000 radians per sample: it reaches
    // half the sample rate near frame 18850 and folds back down after that.
    for (unsigned i = 0; i < kFrames; ++i)
        in[0][i] = 0.5f * in[0][i] + 0.25f * float(std::sin(0.001 * i * i / kFrames * 3000.0));
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (unsigned s = 0; s < kFrames; s += c.block)
    {
        // The integer divisions pick the block that holds frame 12000, and the change lands at
        // that block's start: frame 11776 with blocks of 512 (block 23) and 11968 with blocks of
        // 64 (block 187).
        if (s / c.block == kFrames / 3 / c.block)
            apply(chain, c.third);
        if (s / c.block == 2 * kFrames / 3 / c.block)
            apply(chain, c.twoThirds);
        // 36000 is no multiple of either block size, so the last call is short: 160 frames with
        // blocks of 512 and 32 with blocks of 64.
        const unsigned n = std::min(c.block, kFrames - s);
        float* i[] = {in[0].data() + s, in[1].data() + s};
        float* o[] = {out[0].data() + s, out[1].data() + s};
        chain.beginBlock();
        chain.process(i, o, nullptr, n, false);
        chain.endBlock();
    }
    std::vector<float> interleaved(2 * kFrames);
    for (unsigned i = 0; i < kFrames; ++i)
    {
        interleaved[2 * i] = out[0][i];
        interleaved[2 * i + 1] = out[1][i];
    }
    return interleaved;
}

int write(const std::string& dir)
{
    for (const Case& c : cases())
    {
        const std::vector<float> samples = render(c);
        // The directory has to exist already, as opening the stream does not create it. A file of
        // the same name is replaced.
        std::ofstream file(dir + "/" + c.name + ".f32", std::ios::binary);
        // Samples only, with no header and in the machine's own byte order: 72000 floats, left and
        // right in turn.
        file.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
        if (!file)
        {
            std::fprintf(stderr, "cannot write %s\n", c.name.c_str());
            return 2;
        }
    }
    return 0;
}

int compare(const std::string& dir)
{
    int status = 0;
    std::printf("%-22s %14s %12s\n", "case", "null (dB)", "identical");
    for (const Case& c : cases())
    {
        const std::vector<float> now = render(c);
        std::vector<float> before(now.size());
        std::ifstream file(dir + "/" + c.name + ".f32", std::ios::binary);
        // A file that is missing or too short leaves the stream in a failed state, and either one
        // ends the whole run with 2.
        file.read(reinterpret_cast<char*>(before.data()), std::streamsize(before.size() * sizeof(float)));
        if (!file)
        {
            std::fprintf(stderr, "no stored output for %s\n", c.name.c_str());
            return 2;
        }
        double worst = 0.0;
        for (size_t i = 0; i < now.size(); ++i)
            worst = std::max(worst, std::abs(double(now[i]) - double(before[i])));
        // Stricter than a difference of zero: 0.0 and -0.0 are equal as numbers but not as bytes.
        const bool identical = std::memcmp(now.data(), before.data(), now.size() * sizeof(float)) == 0;
        // Relative to a sample value of 1.0: a largest difference of 1e-6 gives -120 dB and fails,
        // 1e-8 gives -160 dB and passes. No difference at all counts as minus infinity.
        const double db = worst > 0.0 ? 20.0 * std::log10(worst) : -INFINITY;
        std::printf("%-22s %14.1f %12s\n", c.name.c_str(), db, identical ? "yes" : "no");
        // The loop goes on after a shallow null, so the table still lists the remaining cases.
        if (!(db < -140.0))
            status = 1;
    }
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return write(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2]);
    // Wrong usage exits with 2, as file errors do, which keeps 1 for a case that does not null
    // deeply enough.
    std::fprintf(stderr, "usage: %s write|compare DIR\n", argv[0]);
    return 2;
}
