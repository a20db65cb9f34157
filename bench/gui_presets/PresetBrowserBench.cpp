// The preset browser's costs on the message thread: building the whole list
// (done after every store reload), laying it out again at the same width
// (after every toggle and preset change, with the rows' text cached), and
// opening and closing a section. Over the product's factory file and a user
// file of 200 presets in 10 sections, all sections open.
#include "KelPresetComponent.h"
#include "PresetTestSupport.h"

#include <KelLookAndFeel.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
std::string largeUserFile()
{
    std::string text = R"({"PW3X": {"sections": [)";
    for (int s = 0; s < 10; ++s)
    {
        text += std::string(s ? "," : "") + R"({"section": "Section )" + std::to_string(s) + R"(", "presets": [)";
        for (int p = 0; p < 20; ++p)
        {
            const std::string id = std::to_string(s * 20 + p);
            text += std::string(p ? "," : "") + R"({"name": "Preset )" + id + R"(", "uuid": "u-)" + id +
                    R"(", "note": "a short note", "values": {"5": 1}})";
        }
        text += "]}";
    }
    return text + "]}}";
}

struct BrowserSetUp
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
    presettest::TempFolder folder;
    presettest::FakeHost host;
    std::shared_ptr<KelPresetController> store;

    BrowserSetUp()
    {
        const auto user = folder.root.getChildFile("MrvUserPresets.json");
        presettest::writeFile(user, largeUserFile());
        store = std::make_shared<KelPresetController>(&host, PresetPaths{user, juce::File(MRV_FACTORY_PRESETS)});
        store->init();
        for (auto& section : store->sections)
            section.expanded = true;
    }
};

void BM_BuildAndLayOutList(benchmark::State& state)
{
    BrowserSetUp setUp;
    for (auto _ : state)
    {
        KelPresetComponent list(setUp.store);
        list.layoutSections(490);
        benchmark::DoNotOptimize(list.getHeight());
    }
    state.counters["rows"] = double(setUp.store->presets.size());
}
BENCHMARK(BM_BuildAndLayOutList)->Unit(benchmark::kMillisecond);

void BM_RelayoutSameWidth(benchmark::State& state)
{
    BrowserSetUp setUp;
    KelPresetComponent list(setUp.store);
    list.layoutSections(490);
    for (auto _ : state)
    {
        list.layoutSections(490);
        benchmark::DoNotOptimize(list.getHeight());
    }
}
BENCHMARK(BM_RelayoutSameWidth)->Unit(benchmark::kMicrosecond);

void BM_CloseAndOpenSection(benchmark::State& state)
{
    BrowserSetUp setUp;
    KelPresetComponent list(setUp.store);
    list.layoutSections(490);
    auto& header = *list.headers().front();
    for (auto _ : state)
    {
        header.toggleOpen();
        header.toggleOpen();
    }
}
BENCHMARK(BM_CloseAndOpenSection)->Unit(benchmark::kMicrosecond);
} // namespace
