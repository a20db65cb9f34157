// mrv-backend-render: renders the busy HQ setting through a built plug-in
// offline and names the vector back-end the plug-in chose when it loaded, so
// the same render can be run on emulated older processors and nulled against
// the native one.
//
//   mrv-backend-render render lv2|vst3 <bundle> <output.f32>
//       prints "back-end: <class>" and writes both channels' samples, the
//       left then the right, as native 32-bit floats
//   mrv-backend-render compare <reference.f32> <other.f32> <bound dB>
//       prints the largest difference in dB relative to full scale and fails
//       when it is above the bound or the lengths differ
#include "BusySetting.h"
#include "PluginHost.h"

#include "MRVSIMD.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kSeconds = 0.3;

// The binary the host loaded from inside the bundle.
std::string pluginBinary(const juce::File& bundle)
{
    struct Search
    {
        std::string folder;
        std::string found;
    } search{std::filesystem::weakly_canonical(bundle.getFullPathName().toStdString()).string() + "/", {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || *info->dlpi_name == '\0')
                return 0;
            std::error_code error;
            const std::string path = std::filesystem::weakly_canonical(info->dlpi_name, error).string();
            if (!error && path.compare(0, s.folder.size(), s.folder) == 0)
                s.found = path;
            return 0;
        },
        &search);
    if (search.found.empty())
        throw std::runtime_error("no binary from " + search.folder + " is loaded");
    return search.found;
}

// The active back-end of the plug-in's own copy of the vector library, read
// through the symbol the plug-in exports; the host's copy may differ.
std::string pluginBackend(const std::string& binary)
{
    void* handle = ::dlopen(binary.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        throw std::runtime_error("the plug-in binary is not loaded: " + binary);
    const auto* simd = static_cast<const std::unique_ptr<MRVSIMD>*>(::dlsym(handle, "vMRV_simd"));
    ::dlclose(handle);
    if (simd == nullptr)
        throw std::runtime_error("the plug-in exports no vMRV_simd");
    if (*simd == nullptr)
        return "none";
    const char* name = typeid(**simd).name(); // "10MRVAVX2FMA": the length, then the name
    while (*name >= '0' && *name <= '9')
        ++name;
    return name;
}

int render(mrvhost::Format format, const juce::File& bundle, const std::string& outputPath)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto plugin = mrvhost::loadPlugin(format, bundle, kRate, kBlock);
    std::printf("back-end: %s\n", pluginBackend(pluginBinary(bundle)).c_str());

    // Offline, the "HQ Mode" swap happens inside the block, so the render is
    // the same on every run and every processor, however slow.
    plugin->setNonRealtime(true);
    auto setPlain = [&](int index, float plain) {
        auto* parameter = mrvhost::hostedParameter(*plugin, format, index);
        if (parameter == nullptr)
            throw std::runtime_error("the host does not show parameter " + std::to_string(index));
        parameter->setValueNotifyingHost(plainToNormalised(index, plain));
    };
    for (const auto& [index, plain] : mrvtest::busySetting())
        setPlain(index, plain);
    setPlain(ParameterIndex::hqMode, 1.0f);

    auto output = mrvhost::makeTestSignal(kRate, int(kRate * kSeconds));
    mrvhost::processInBlocks(*plugin, output, kBlock);
    // The HQ chain reports a latency; the standard one none.
    std::printf("latency: %d samples\n", plugin->getLatencySamples());
    plugin->releaseResources();

    std::ofstream file(outputPath, std::ios::binary);
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        file.write(reinterpret_cast<const char*>(output.getReadPointer(ch)),
                   std::streamsize(sizeof(float)) * output.getNumSamples());
    if (!file)
        throw std::runtime_error("cannot write " + outputPath);
    return 0;
}

std::vector<float> readSamples(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<float> samples(std::size_t(file.tellg()) / sizeof(float));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    return samples;
}

int compare(const std::string& referencePath, const std::string& otherPath, double boundDb)
{
    const auto reference = readSamples(referencePath);
    const auto other = readSamples(otherPath);
    if (reference.size() != other.size() || reference.empty())
    {
        std::printf("lengths differ: %zu and %zu samples\n", reference.size(), other.size());
        return 1;
    }
    double worst = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        if (!std::isfinite(other[i]))
        {
            std::printf("sample %zu is not finite\n", i);
            return 1;
        }
        worst = std::max(worst, std::abs(double(reference[i]) - double(other[i])));
        peak = std::max(peak, std::abs(double(reference[i])));
    }
    const double db = worst > 0.0 ? 20.0 * std::log10(worst) : -400.0;
    std::printf("largest difference %.1f dBFS (bound %.1f), output peak %.1f dBFS\n", db, boundDb,
                20.0 * std::log10(peak));
    // A silent render nulls against anything: the signal must be there.
    return db <= boundDb && peak > 0.01 ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[])
{
    try
    {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "render" && argc == 5 && (std::string(argv[2]) == "lv2" || std::string(argv[2]) == "vst3"))
        {
            const auto format = std::string(argv[2]) == "lv2" ? mrvhost::Format::lv2 : mrvhost::Format::vst3;
            return render(format, juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]), argv[4]);
        }
        if (mode == "compare" && argc == 5)
            return compare(argv[2], argv[3], std::stod(argv[4]));
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "mrv-backend-render: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: %s render lv2|vst3 <bundle> <output.f32>\n"
                 "       %s compare <reference.f32> <other.f32> <bound dB>\n",
                 argv[0], argv[0]);
    return 2;
}
