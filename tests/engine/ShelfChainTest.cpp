// The shelf chain's wavefront against the chain run slot by slot in plain scalar code: the same
// samples and the same states left behind, bit for bit, for every chain length the groups hold
// and for blocks shorter than, as long as and longer than the chain (where the wavefront's
// filling and draining steps overlap, meet or leave full steps between them), over two blocks
// in a row so the states carry. Lanes of slots beyond the chain hold garbage that must not
// leak into the output.

#include "engine/BandKernels.h"
#include "tests/support/TestNoise.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

using BandKernels::kBandsPerGroup;
using BandKernels::kGroups;
using BandKernels::kLanes;
using BandKernels::LaneOf;
using Groups = std::array<BandKernels::ShelfGroup, kGroups>;

constexpr int kSlots = kGroups * kBandsPerGroup;

// Stable sections (poles of radius 0.5 to 0.99), states and denormal offsets of either sign in
// every lane, spare slots included.
Groups RandomGroups(TestNoise& noise)
{
    Groups groups{};
    for (BandKernels::ShelfGroup& group : groups)
    {
        for (int lane = 0; lane < kLanes; ++lane)
        {
            const double radius = 0.745 + 0.49 * noise.Next();
            const double angle = 3.0 * (noise.Next() + 0.5);
            group.section.a1[lane] = -2.0 * radius * std::cos(angle);
            group.section.a2[lane] = radius * radius;
            group.section.b0[lane] = 1.0 + noise.Next();
            group.section.b1[lane] = noise.Next();
            group.section.b2[lane] = noise.Next();
            group.section.w1[lane] = noise.Next();
            group.section.w2[lane] = noise.Next();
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

struct ChainCase
{
    int lastSlot;
    int frames;
};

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
