// The vectorised kernels against the same arithmetic written out lane by lane in scalar code.
//
// The analyser: levels, envelopes and states bit for bit, for groups whose later sections have
// the unit outer taps of a band-pass (the kernel's shorter step) and groups with any numerator.
//
// The shelf chain's wavefront against the chain run slot by slot: the same samples and the same
// states left behind, bit for bit, for every chain length the groups hold
// and for blocks shorter than, as long as and longer than the chain (where the wavefront's
// filling and draining steps overlap, meet or leave full steps between them), over two blocks
// in a row so the states carry. Lanes of slots beyond the chain hold garbage that must not
// leak into the output.

#include "engine/BandKernels.h"
#include "engine/BandTable.h"
#include "tests/support/TestNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{

using BandKernels::kBandsPerGroup;
using BandKernels::kGroups;
using BandKernels::kLanes;
using BandKernels::LaneOf;
using Groups = std::array<BandKernels::ShelfGroup, kGroups>;

constexpr int kSlots = kGroups * kBandsPerGroup;

// A stable section (poles of radius 0.5 to 0.99) in one lane, with its states.
void RandomSection(TestNoise& noise, BandKernels::SectionLanes& s, int lane)
{
    const double radius = 0.745 + 0.49 * noise.Next();
    const double angle = 3.0 * (noise.Next() + 0.5);
    s.a1[lane] = -2.0 * radius * std::cos(angle);
    s.a2[lane] = radius * radius;
    s.b0[lane] = 1.0 + noise.Next();
    s.b1[lane] = noise.Next();
    s.b2[lane] = noise.Next();
    s.w1[lane] = noise.Next();
    s.w2[lane] = noise.Next();
}

// Stable sections, states and denormal offsets of either sign in every lane, spare slots
// included.
Groups RandomGroups(TestNoise& noise)
{
    Groups groups{};
    for (BandKernels::ShelfGroup& group : groups)
    {
        for (int lane = 0; lane < kLanes; ++lane)
        {
            RandomSection(noise, group.section, lane);
            group.offset[lane] = noise.Next() < 0.0 ? -1e-18 : 1e-18;
        }
    }
    return groups;
}

// The chain slot by slot, each lane's Direct Form II step written out in scalar code.
void RunSlotBySlot(Groups& groups, int lastSlot, std::vector<double>& mid,
                   std::vector<double>& side)
{
    for (int slot = 0; slot <= lastSlot; ++slot)
    {
        BandKernels::ShelfGroup& group =
            groups[static_cast<std::size_t>(BandKernels::GroupOf(slot))];
        const BandKernels::SectionLanes& s = group.section;
        for (int channel = 0; channel < 2; ++channel)
        {
            const int lane = LaneOf(slot, channel);
            std::vector<double>& signal = channel == 0 ? mid : side;
            double w1 = s.w1[lane];
            double w2 = s.w2[lane];
            double offset = group.offset[lane];
            for (double& sample : signal)
            {
                offset = -offset;
                const double w = sample - s.a1[lane] * w1 - s.a2[lane] * w2 + offset;
                sample = s.b0[lane] * w + s.b1[lane] * w1 + s.b2[lane] * w2;
                w2 = w1;
                w1 = w;
            }
            group.section.w1[lane] = w1;
            group.section.w2[lane] = w2;
            group.offset[lane] = offset;
        }
    }
}

BandKernels::AnalyserGroup RandomAnalyserGroup(TestNoise& noise, bool unitOuterTaps)
{
    BandKernels::AnalyserGroup group{};
    for (int lane = 0; lane < kLanes; ++lane)
    {
        for (int s = 0; s < BandKernels::kBandPassSections; ++s)
        {
            BandKernels::SectionLanes& section = group.sections[s];
            RandomSection(noise, section, lane);
            if (unitOuterTaps && s > 0)
            {
                section.b0[lane] = section.b2[lane] = 1.0;
                section.b1[lane] = noise.Next() < 0.0 ? -2.0 : 2.0;
            }
        }
        group.offset[lane] = noise.Next() < 0.0 ? -1e-18 : 1e-18;
        group.envelope[lane] = noise.Next() + 0.5;
        group.rise[lane] = 0.5 + noise.Next();
        group.fall[lane] = 0.99 + 0.01 * noise.Next();
    }
    return group;
}

// One lane of the analyser: the four sections, the envelope follower and the block's level.
void AnalyseLane(BandKernels::AnalyserGroup& group, int lane, const std::vector<double>& input)
{
    double level = 0.0;
    for (double x : input)
    {
        group.offset[lane] = -group.offset[lane];
        double y = x;
        for (int s = 0; s < BandKernels::kBandPassSections; ++s)
        {
            BandKernels::SectionLanes& q = group.sections[s];
            const double offset = s == 0 ? group.offset[lane] : 0.0;
            const double w = s == 0 ? y - q.a1[lane] * q.w1[lane] - q.a2[lane] * q.w2[lane] + offset
                                    : y - q.a1[lane] * q.w1[lane] - q.a2[lane] * q.w2[lane];
            y = q.b0[lane] * w + q.b1[lane] * q.w1[lane] + q.b2[lane] * q.w2[lane];
            q.w2[lane] = q.w1[lane];
            q.w1[lane] = w;
        }
        const double rectified = std::fabs(y);
        const double c = rectified > group.envelope[lane] ? group.rise[lane] : group.fall[lane];
        group.envelope[lane] = (1.0 - c) * rectified + c * group.envelope[lane];
        level = std::max(level, group.envelope[lane] * kLevelBoost);
    }
    group.level[lane] = level;
}

TEST(Analyser, MatchesTheLanesRunOneByOne)
{
    TestNoise noise(7);
    for (bool unitOuterTaps : {true, false})
    {
        std::array<BandKernels::AnalyserGroup, 2> groups = {
            RandomAnalyserGroup(noise, unitOuterTaps), RandomAnalyserGroup(noise, unitOuterTaps)};
        std::array<BandKernels::AnalyserGroup, 2> expected = groups;
        for (int frames : {1, 64, 513})
        {
            std::vector<double> mid(static_cast<std::size_t>(frames));
            std::vector<double> side(static_cast<std::size_t>(frames));
            for (int j = 0; j < frames; ++j)
            {
                mid[static_cast<std::size_t>(j)] = noise.Next();
                side[static_cast<std::size_t>(j)] = noise.Next();
            }
            for (BandKernels::AnalyserGroup& group : expected)
            {
                for (int lane = 0; lane < kLanes; ++lane)
                {
                    AnalyseLane(group, lane, lane % 2 == 0 ? mid : side);
                }
            }
            BandKernels::RunAnalyser(groups.data(), 2, mid.data(), side.data(), frames);
            for (std::size_t g = 0; g < groups.size(); ++g)
            {
                for (int lane = 0; lane < kLanes; ++lane)
                {
                    SCOPED_TRACE(testing::Message() << "unit taps " << unitOuterTaps << ", frames "
                                                    << frames << ", lane " << lane);
                    EXPECT_EQ(groups[g].level[lane], expected[g].level[lane]);
                    EXPECT_EQ(groups[g].envelope[lane], expected[g].envelope[lane]);
                    EXPECT_EQ(groups[g].offset[lane], expected[g].offset[lane]);
                    for (int s = 0; s < BandKernels::kBandPassSections; ++s)
                    {
                        EXPECT_EQ(groups[g].sections[s].w1[lane], expected[g].sections[s].w1[lane]);
                        EXPECT_EQ(groups[g].sections[s].w2[lane], expected[g].sections[s].w2[lane]);
                    }
                }
            }
        }
    }
}

struct ChainCase
{
    int lastSlot;
    int frames;
};

void PrintTo(const ChainCase& c, std::ostream* out)
{
    *out << c.lastSlot + 1 << " slots, " << c.frames << " frames";
}

class ShelfChain : public ::testing::TestWithParam<ChainCase>
{
};

TEST_P(ShelfChain, MatchesTheSlotsRunOneByOne)
{
    const auto [lastSlot, frames] = GetParam();
    TestNoise noise(static_cast<unsigned>(lastSlot * 1000 + frames));
    Groups wavefront = RandomGroups(noise);
    Groups reference = wavefront;
    for (int block = 0; block < 2; ++block)
    {
        std::vector<double> mid(static_cast<std::size_t>(frames));
        std::vector<double> side(static_cast<std::size_t>(frames));
        for (int j = 0; j < frames; ++j)
        {
            mid[static_cast<std::size_t>(j)] = noise.Next();
            side[static_cast<std::size_t>(j)] = noise.Next();
        }
        std::vector<double> expectedMid = mid;
        std::vector<double> expectedSide = side;
        RunSlotBySlot(reference, lastSlot, expectedMid, expectedSide);
        BandKernels::RunShelfChain(wavefront.data(), lastSlot, mid.data(), side.data(), frames);
        ASSERT_EQ(mid, expectedMid) << "block " << block;
        ASSERT_EQ(side, expectedSide) << "block " << block;
        for (int slot = 0; slot <= lastSlot; ++slot)
        {
            const auto g = static_cast<std::size_t>(BandKernels::GroupOf(slot));
            for (int channel = 0; channel < 2; ++channel)
            {
                const int lane = LaneOf(slot, channel);
                ASSERT_EQ(wavefront[g].section.w1[lane], reference[g].section.w1[lane]) << slot;
                ASSERT_EQ(wavefront[g].section.w2[lane], reference[g].section.w2[lane]) << slot;
                ASSERT_EQ(wavefront[g].offset[lane], reference[g].offset[lane]) << slot;
            }
        }
    }
}

std::vector<ChainCase> ChainCases()
{
    std::vector<ChainCase> cases;
    for (int lastSlot : {0, 1, 3, 4, 5, 17, 30, kSlots - 1})
    {
        for (int frames : {1, 2, 3, 5, 16, 29, 30, 31, 32, 33, 64, 100})
        {
            cases.push_back({lastSlot, frames});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LengthsAndBlocks, ShelfChain, ::testing::ValuesIn(ChainCases()),
                         [](const ::testing::TestParamInfo<ChainCase>& param)
                         {
                             return "Slots" + std::to_string(param.param.lastSlot + 1) + "Frames" +
                                    std::to_string(param.param.frames);
                         });

} // namespace
