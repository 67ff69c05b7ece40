// The vectorised equaliser and analyser against the filters run one by one: identical samples,
// levels and gains, bit for bit, while no gain ramps; through ramps (which the vectorised chain
// designs from a stepped amplitude instead of pow) within a bound far below the output's last
// bits of a 24-bit file.

#include "engine/AudioPlugin.h"
#include "tests/support/TestNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

struct Scenario
{
    const char* name;
    bool displaySide;
    bool autoEq;
    bool lucky;
    int activeBandStride;     // every n-th band gets a gain; the others stay at 0 dB
    int sampleRateHz = 44100; // below 44.1 kHz the top bands are not carried
};

// The gains are in force from the first sample (set before the rate, so no ramp runs until
// the test changes a gain or the Auto EQ does).
std::unique_ptr<AudioPlugin> Engine(const Scenario& scenario, bool reference)
{
    auto engine = std::make_unique<AudioPlugin>();
    engine->UseReferencePath(reference);
    for (int band = 0; band < kBandCount; band += scenario.activeBandStride)
    {
        engine->SetBandGain((band % 5) * 2.5 - 6.0 + 0.5, band);
    }
    engine->SetSampleRate(scenario.sampleRateHz);
    engine->SetBlockSize(4097);
    engine->SetOversampling(1);
    engine->displayMode = scenario.displaySide;
    engine->luckyAlgorithm = scenario.lucky;
    engine->autoEqActive = scenario.autoEq;
    engine->autoEqContinuous = scenario.autoEq;
    engine->compensation = kCompensationDefault;
    return engine;
}

// Largest difference relative to the larger magnitude (absolute below 1).
template <typename Values> double LargestDifference(const Values& a, const Values& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const double scale = std::max({1.0, std::fabs(a[i]), std::fabs(b[i])});
        largest = std::max(largest, std::fabs(a[i] - b[i]) / scale);
    }
    return largest;
}

// Through ramps the sections differ from the filter library's by at most 1e-13 relative (see
// the ramp design test); the filters of the lowest bands, with poles close to the unit circle,
// raise that to a few 1e-12 in the output, and the Auto EQ feeds it back into the gains. Far
// below the last bit of a 24-bit sample (1.2e-7).
constexpr double kRampBound = 1e-10;

class VectorisedPath : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(VectorisedPath, MatchesTheReference)
{
    double largest = 0.0;
    const Scenario& scenario = GetParam();
    auto fast = Engine(scenario, false);
    auto reference = Engine(scenario, true);
    TestNoise noise(99);
    int blockIndex = 0;
    for (int frames : {0, 1, 127, 128, 129, 4097, 129, 1, 2000})
    {
        std::vector<double> left(static_cast<size_t>(frames));
        std::vector<double> right(static_cast<size_t>(frames));
        for (int j = 0; j < frames; ++j)
        {
            left[j] = noise.Next();
            right[j] = noise.Next() * 0.5;
        }
        std::vector<double> left2 = left;
        std::vector<double> right2 = right;
        double* a[2] = {left.data(), right.data()};
        double* b[2] = {left2.data(), right2.data()};
        fast->Process(a, frames);
        reference->Process(b, frames);
        // The Auto EQ moves the gains after the first block, the test itself after the fourth.
        const bool rampsRan = blockIndex >= (scenario.autoEq ? 1 : 4);
        if (!rampsRan)
        {
            ASSERT_EQ(left, left2) << "block " << blockIndex;
            ASSERT_EQ(right, right2) << "block " << blockIndex;
            ASSERT_EQ(fast->bandLevels, reference->bandLevels) << "block " << blockIndex;
            ASSERT_EQ(fast->heldLevels, reference->heldLevels) << "block " << blockIndex;
            ASSERT_EQ(fast->bandGains, reference->bandGains) << "block " << blockIndex;
        }
        else
        {
            largest =
                std::max({largest, LargestDifference(left, left2), LargestDifference(right, right2),
                          LargestDifference(fast->bandLevels, reference->bandLevels),
                          LargestDifference(fast->heldLevels, reference->heldLevels),
                          LargestDifference(fast->bandGains, reference->bandGains)});
            ASSERT_LE(largest, kRampBound) << "block " << blockIndex;
        }
        // A gain change in the middle of the run starts ramps that cross block boundaries.
        if (blockIndex == 3)
        {
            for (auto* engine : {fast.get(), reference.get()})
            {
                engine->SetBandGain(3.0, 4);
                engine->SetBandGain(0.0, 10);
                engine->SetBandGain(-9.0, 11);
            }
        }
        // The analyser's designs change: a new integration time, then a new rate (a 16 kHz
        // session carries fewer bands, so lanes fall silent or come back).
        if (blockIndex == 5)
        {
            for (auto* engine : {fast.get(), reference.get()})
            {
                engine->integrationTimeMs = 250;
                engine->UpdateIntegration();
            }
        }
        if (blockIndex == 6)
        {
            for (auto* engine : {fast.get(), reference.get()})
            {
                engine->SetSampleRate(scenario.sampleRateHz == 16000 ? 48000 : 16000);
            }
        }
        ++blockIndex;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", largest);
    RecordProperty("largest_ramp_difference", text);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, VectorisedPath,
    ::testing::Values(Scenario{"AllBands", false, false, false, 1},
                      Scenario{"SparseBandsSide", true, false, false, 3},
                      Scenario{"ContinuousAutoEq", false, true, false, 1},
                      Scenario{"LuckyAutoEq", true, true, true, 2},
                      Scenario{"FlatAnalyserOnly", false, false, false, 99},
                      Scenario{"AllBandsAt16k", false, false, false, 1, 16000},
                      Scenario{"ContinuousAutoEqAt8k", true, true, false, 1, 8000},
                      Scenario{"LuckyAutoEqAt22k", false, true, true, 1, 22050}),
    [](const ::testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });

} // namespace

namespace
{

// A ramp split over the host's blocks runs the sections it runs in one block: with the gains
// set once, the output is the same sample for sample whatever the block size.
TEST(VectorisedRamps, DoNotDependOnTheHostsBlocks)
{
    constexpr int kFrames = 3000;
    std::vector<double> expectedLeft;
    std::vector<double> expectedRight;
    for (int blockFrames : {4096, 1, 7, 64, 127, 128, 129})
    {
        AudioPlugin engine;
        engine.SetSampleRate(48000);
        engine.SetBlockSize(4096);
        engine.SetOversampling(1);
        for (int band = 0; band < kBandCount; ++band)
        {
            engine.SetBandGain(band % 2 == 0 ? 7.5 : -11.0, band);
        }
        std::vector<double> left(kFrames);
        std::vector<double> right(kFrames);
        for (int j = 0; j < kFrames; ++j)
        {
            left[j] = std::sin(0.05 * j) * 0.5;
            right[j] = std::cos(0.31 * j) * 0.25;
        }
        for (int start = 0; start < kFrames; start += blockFrames)
        {
            double* channels[2] = {left.data() + start, right.data() + start};
            engine.Process(channels, std::min(blockFrames, kFrames - start));
        }
        if (expectedLeft.empty())
        {
            expectedLeft = left;
            expectedRight = right;
            continue;
        }
        EXPECT_EQ(left, expectedLeft) << "blocks of " << blockFrames;
        EXPECT_EQ(right, expectedRight) << "blocks of " << blockFrames;
    }
}

} // namespace
