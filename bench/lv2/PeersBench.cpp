// Runs our plug-in (stereo with every band boosted, stereo with the analyser alone, stereo with
// the Auto EQ following the programme, mono with every band boosted) and the graphic equalisers
// of other LV2 packages (LSP x32 stereo, Calf 30-band, ZamGEQ31 mono) in the same lilv host,
// with the same sample rate and noise input, at block sizes 32 to 1024, and prints each one's
// speed as "x real time" (seconds of audio per CPU second) in a table with our ratios to LSP
// (stereo) and ZamGEQ31 (mono). Plug-ins that are not installed are left out.
//
// The LV2 path decides what is found: bench/peers sets LV2_PATH to our bundle's folder and the
// system's LV2 folder.

#include "lv2/host/LilvHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr double kSampleRateHz = 48000.0;
constexpr uint32_t kBlockSizes[] = {32, 64, 128, 512, 1024};
constexpr int kRounds = 3;
constexpr uint32_t kMaxBlockFrames = 1024;
constexpr uint32_t kNoiseFrames = 48000 * 4;
constexpr double kBoostDb = 3.0;

// Which of our cases a peer is compared with: the stereo equalisers with our stereo plug-in,
// every band boosted; the mono one with our mono plug-in.
enum class Case
{
    OursAllBands,
    OursAnalyserOnly,
    OursAutoEqContinuous,
    OursMonoAllBands,
    PeerStereo,
    PeerMono,
};

struct Contender
{
    std::string label;
    std::string uri;
    Case role;
    int channels;
    // Sets the plug-in up for its case (every band at about +3 dB where it boosts).
    std::function<void(kestrune::Instance&)> configure;
};

void SetIndexed(kestrune::Instance& instance, const std::string& prefix, int first, int last,
                float value)
{
    for (int band = first; band <= last; ++band)
    {
        const std::string symbol = prefix + std::to_string(band);
        // A band whose port is not a control input (one peer describes its first band of each
        // channel as an output) cannot be set and is left as it is.
        if (instance.HasPort(symbol) &&
            instance.Ports()[instance.PortBySymbol(symbol)].kind == kestrune::PortKind::ControlIn)
        {
            instance.SetControl(symbol, value);
        }
    }
}

std::vector<Contender> Contenders()
{
    const auto boostDb = static_cast<float>(kBoostDb);
    const auto boostFactor = static_cast<float>(std::pow(10.0, kBoostDb / 20.0));
    const std::string stereo = "https://vantor.audio/plugins/kestrune#stereo";
    const std::string mono = "https://vantor.audio/plugins/kestrune#mono";
    return {
        {"ours, all bands", stereo, Case::OursAllBands, 2,
         [=](kestrune::Instance& p) { SetIndexed(p, "gain_", 0, 30, boostDb); }},
        {"ours, analyser only", stereo, Case::OursAnalyserOnly, 2, [](kestrune::Instance&) {}},
        {"ours, Auto EQ Continuous", stereo, Case::OursAutoEqContinuous, 2,
         [](kestrune::Instance& p) { p.SetControl("auto_eq", 2.0f); }},
        {"ours mono, all bands", mono, Case::OursMonoAllBands, 1,
         [=](kestrune::Instance& p) { SetIndexed(p, "gain_", 0, 30, boostDb); }},
        // Band gains are linear factors.
        {"LSP x32 stereo", "http://lsp-plug.in/plugins/lv2/graph_equalizer_x32_stereo",
         Case::PeerStereo, 2,
         [=](kestrune::Instance& p) { SetIndexed(p, "g_", 0, 31, boostFactor); }},
        // Band gains are fractions of the gain scale (18 dB by default), per channel.
        {"Calf 30-band", "http://calf.sourceforge.net/plugins/Equalizer30Band", Case::PeerStereo, 2,
         [=](kestrune::Instance& p)
         {
             SetIndexed(p, "gain1", 0, 30, boostDb / 18.0f);
             SetIndexed(p, "gain2", 0, 30, boostDb / 18.0f);
         }},
        {"ZamGEQ31 mono", "urn:zamaudio:ZamGEQ31", Case::PeerMono, 1,
         [=](kestrune::Instance& p) { SetIndexed(p, "band", 1, 31, boostDb); }},
    };
}

std::vector<float> MakeNoise(unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-0.25f, 0.25f);
    std::vector<float> noise(kNoiseFrames);
    for (float& sample : noise)
    {
        sample = uniform(generator);
    }
    return noise;
}

void RunPlugin(benchmark::State& state, kestrune::World* world, const Contender* contender)
{
    const auto block = static_cast<uint32_t>(state.range(0));
    kestrune::Instance instance(*world, contender->uri, kSampleRateHz, kMaxBlockFrames);
    contender->configure(instance);
    instance.Activate();

    const std::vector<float> left = MakeNoise(1);
    const std::vector<float> right = MakeNoise(2);
    std::vector<float> outLeft(kMaxBlockFrames);
    std::vector<float> outRight(kMaxBlockFrames);
    float* outputs[2] = {outLeft.data(), outRight.data()};
    uint32_t position = 0;
    for (auto _ : state)
    {
        const float* inputs[2] = {left.data() + position, right.data() + position};
        instance.Run(inputs, outputs, block);
        benchmark::DoNotOptimize(outLeft.data());
        position = (position + block) % (kNoiseFrames - kMaxBlockFrames);
    }
    state.SetItemsProcessed(state.iterations() * block);
}

// Console output as usual, and at the end a table of the speeds per block size (Markdown, as
// the README shows it) with our ratios to the peer each case is compared with.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    explicit SummaryReporter(const std::vector<Contender>& contenders) : contenders_(contenders) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 ||
                run.cpu_accumulated_time <= 0.0)
            {
                continue;
            }
            const double block = std::stod(run.run_name.args);
            const double audioSeconds = static_cast<double>(run.iterations) * block / kSampleRateHz;
            // The best of the repetitions: a shared machine only ever slows a run down.
            double& speed = speeds_[{run.run_name.function_name, static_cast<uint32_t>(block)}];
            speed = std::max(speed, audioSeconds / run.cpu_accumulated_time);
        }
    }

    void PrintSummary() const
    {
        std::printf("\nx real time, CPU time in run() (48 kHz noise; bands at +%.0f dB where "
                    "boosted):\n\n| block |",
                    kBoostDb);
        for (const Contender& c : contenders_)
        {
            std::printf(" %s |", c.label.c_str());
        }
        std::printf(" all bands / LSP | mono / Zam |\n|---|");
        for (size_t i = 0; i < contenders_.size() + 2; ++i)
        {
            std::printf("---|");
        }
        std::printf("\n");
        for (const uint32_t block : kBlockSizes)
        {
            std::printf("| %u |", block);
            for (const Contender& c : contenders_)
            {
                const double speed = Speed(c.label, block);
                speed > 0.0 ? std::printf(" %.1f |", speed) : std::printf(" - |");
            }
            PrintRatio(Speed("ours, all bands", block), Speed("LSP x32 stereo", block));
            PrintRatio(Speed("ours mono, all bands", block), Speed("ZamGEQ31 mono", block));
            std::printf("\n");
        }
    }

private:
    double Speed(const std::string& label, uint32_t block) const
    {
        const auto found = speeds_.find({label, block});
        return found == speeds_.end() ? 0.0 : found->second;
    }

    static void PrintRatio(double ours, double peer)
    {
        ours > 0.0 && peer > 0.0 ? std::printf(" %.2f |", ours / peer) : std::printf(" - |");
    }

    const std::vector<Contender>& contenders_;
    std::map<std::pair<std::string, uint32_t>, double> speeds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kestrune::World world;
    const std::vector<Contender> contenders = Contenders();
    std::vector<const Contender*> installed;
    for (const Contender& c : contenders)
    {
        if (world.FindPlugin(c.uri))
        {
            installed.push_back(&c);
            continue;
        }
        std::fprintf(stderr, "not installed, left out: %s\n", c.uri.c_str());
    }
    // Block size by block size, every contender in turn, three times over: the cases compared
    // in one row run close together in time, whatever else the machine does meanwhile.
    for (int round = 0; round < kRounds; ++round)
    {
        for (const uint32_t block : kBlockSizes)
        {
            for (const Contender* c : installed)
            {
                benchmark::RegisterBenchmark(c->label.c_str(), RunPlugin, &world, c)
                    ->Arg(block)
                    ->MinTime(0.2);
            }
        }
    }
    SummaryReporter reporter(contenders);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
