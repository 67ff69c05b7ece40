/*
 * Checks that the smoothed band shelf ramps its parameters over 128 samples after every change but
 * the first, and that its output matches, bit for bit, a model that redesigns the biquad section
 * for every ramp sample. The main test applies parameter changes at block starts to three objects
 * over the same random stereo input: the real shelf, a copy that only advances its ramp, and the
 * model. It then compares samples, the ramp position and the parameters reached. Other tests
 * follow single ramps through split and restarted calls and measure the settled response.
 */
#include "tests/dsp/DspTestUtil.h"

#include <gtest/gtest.h>

namespace
{

using Dsp::BiquadCoefficients;
using Dsp::FilterParams;
using Dsp::RBJ::Design::BandShelf;

// Straightforward model of the smoothed band shelf: every ramp sample designs the section from
// scratch from the ramped parameters.
class ReferenceShelf
{
public:
    // The first call (remaining_ still -1) applies the parameters at once. Every later call
    // restarts a 128-sample ramp from the values transition_ has reached, even with unchanged
    // parameters or in the middle of a ramp. main_ is redesigned for the target straight away, so
    // frames after the ramp use the final section.
    void SetParams(const FilterParams& params)
    {
        target_ = params;
        if (remaining_ < 0)
        {
            remaining_ = 0;
            transition_ = params;
        }
        else
        {
            remaining_ = 128;
        }
        main_ = Design(params);
    }

    // Each ramp sample moves transition_ by (target - from) / start, with from and start fixed
    // when the call begins. A 0 to 12 dB ramp split 100 + 28 steps 12/128 = 0.09375 in both calls:
    // after 100 samples the gain is 9.375, and the second call divides the remaining 2.625 over
    // 28. Frames past the ramp use main_.
    void Process(int count, double* left, double* right)
    {
        double* channels[2] = {left, right};
        const int ramp = std::min(count, remaining_);
        int i = 0;
        if (ramp > 0)
        {
            const int start = remaining_;
            const FilterParams from = transition_;
            for (; i < ramp; ++i)
            {
                for (int k = 0; k < 4; ++k)
                {
                    transition_[k] += (target_[k] - from[k]) / start;
                }
                const BiquadCoefficients section = Design(transition_);
                for (int c = 0; c < 2; ++c)
                {
                    channels[c][i] = Step(c, channels[c][i], section);
                }
            }
            remaining_ -= ramp;
            // transition_ is snapped to the target only when this call ends the ramp. Rounding in
            // the repeated additions, or a step too small to change the value, therefore cannot
            // leave the ramp short of the target.
            if (ramp == start)
            {
                transition_ = target_;
            }
        }
        for (; i < count; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                channels[c][i] = Step(c, channels[c][i], main_);
            }
        }
    }

private:
    static BiquadCoefficients Design(const FilterParams& p)
    {
        return BandShelf::DesignSection(p[0], p[1], p[2], p[3]);
    }

    // The offset flips sign before every sample on each channel, in ramp and main frames alike and
    // across calls, so the first sample sees -1e-8. The real shelf has to flip in the same order
    // for the outputs to match bit for bit.
    double Step(int channel, double x, const BiquadCoefficients& section)
    {
        offset_[channel] = -offset_[channel];
        return state_[channel].Step(x, section, offset_[channel]);
    }

    FilterParams target_{};
    FilterParams transition_{};
    BiquadCoefficients main_{};
    Dsp::DirectFormII state_[2]{};
    double offset_[2] = {1e-8, 1e-8};
    // -1 means no parameters have been set yet; after that it counts the ramp samples still to
    // run, with 0 meaning none.
    int remaining_ = -1;
};

struct Change
{
    int atFrame;
    FilterParams params;
};

struct RampCase
{
    const char* name;
    std::vector<Change> changes;
    std::vector<int> blockSizes;
};

// Runs the filter and the model over the same input with parameter changes at block starts,
// and requires bit-identical output. A third shelf only advances its ramp over each block
// (AdvanceTransition), as an owner that filters with sections of its own does: its ramp must
// stand exactly where processing leaves it.
void ExpectIdenticalToReference(const RampCase& c, int totalFrames)
{
    Shelf shelf;
    Shelf advanced;
    ReferenceShelf reference;
    std::vector<double> left = RandomSignal(totalFrames, 17);
    std::vector<double> right = RandomSignal(totalFrames, 18);
    std::vector<double> refLeft = left;
    std::vector<double> refRight = right;

    int frame = 0;
    std::size_t nextChange = 0;
    std::size_t nextBlock = 0;
    while (frame < totalFrames)
    {
        // Changes due at or before this frame are applied before the block, to all three shelves
        // in the same order.
        while (nextChange < c.changes.size() && c.changes[nextChange].atFrame <= frame)
        {
            shelf.SetParams(c.changes[nextChange].params);
            advanced.SetParams(c.changes[nextChange].params);
            reference.SetParams(c.changes[nextChange].params);
            ++nextChange;
        }
        // Block sizes cycle through the case's list and are cut at the end of the signal and at
        // the next change, so every change lands on a block start. A size of 0 makes an empty call
        // and leaves frame where it is.
        int size = c.blockSizes[nextBlock++ % c.blockSizes.size()];
        size = std::min(size, totalFrames - frame);
        if (nextChange < c.changes.size())
        {
            size = std::min(size, c.changes[nextChange].atFrame - frame);
        }
        double* channels[2] = {left.data() + frame, right.data() + frame};
        shelf.Process(size, channels);
        advanced.AdvanceTransition(size);
        reference.Process(size, refLeft.data() + frame, refRight.data() + frame);
        // After every block, the shelf that only advanced its ramp must hold exactly the same
        // reached parameters and remaining count as the one that processed audio.
        ASSERT_EQ(advanced.TransitionParams(), shelf.TransitionParams()) << c.name << " " << frame;
        ASSERT_EQ(advanced.RemainingTransitionSamples(), shelf.RemainingTransitionSamples());
        frame += size;
    }
    for (int i = 0; i < totalFrames; ++i)
    {
        ASSERT_EQ(left[i], refLeft[i]) << c.name << " frame " << i;
        ASSERT_EQ(right[i], refRight[i]) << c.name << " frame " << i;
    }
}

const FilterParams kFlat{48000, 1000, 0, 1.0 / 3.0};
const FilterParams kBoost{48000, 1000, 12, 1.0 / 3.0};
const FilterParams kCut{48000, 1000, -15, 1.0 / 3.0};
const FilterParams kMoved{44100, 250, -6, 0.5};
// The smallest step above flat: divided over a ramp it is no step at all.
const FilterParams kBarelyAboveFlat{48000, 1000, 4.9406564584124654e-324, 1.0 / 3.0};

TEST(SmoothedShelf, RampsAreBitIdenticalToAFullRedesignEverySample)
{
    const RampCase cases[] = {
        {"gain ramp in one block", {{0, kFlat}, {256, kBoost}}, {128}},
        {"gain ramp split 100 + 28", {{0, kFlat}, {256, kBoost}}, {256, 100, 28, 128}},
        {"gain ramp in single samples", {{0, kFlat}, {10, kCut}}, {1}},
        {"odd blocks", {{0, kFlat}, {129, kBoost}, {300, kCut}}, {1, 127, 129, 37, 0, 5}},
        {"restart after 64", {{0, kFlat}, {128, kBoost}, {192, kCut}}, {64}},
        {"every parameter ramps", {{0, kFlat}, {64, kMoved}, {100, kBoost}}, {13, 51}},
        {"the same parameters set again", {{0, kBoost}, {256, kBoost}}, {32, 100}},
        {"set again in the middle of a ramp", {{0, kFlat}, {256, kBoost}, {300, kBoost}}, {64}},
        {"a change too small to step", {{0, kFlat}, {256, kBarelyAboveFlat}}, {50}},
    };
    for (const RampCase& c : cases)
    {
        ExpectIdenticalToReference(c, 1024);
    }
}

TEST(SmoothedShelf, FirstSetParamsTakesEffectWithoutRamp)
{
    Shelf smoothed;
    PlainShelf plain;
    smoothed.SetParams(kBoost);
    plain.SetParams(kBoost);
    EXPECT_EQ(smoothed.RemainingTransitionSamples(), 0);
    EXPECT_EQ(smoothed.TransitionParams(), kBoost);

    std::vector<double> left = RandomSignal(129, 1);
    std::vector<double> right = RandomSignal(129, 2);
    std::vector<double> plainLeft = left, plainRight = right;
    // 129 samples, one more than a ramp would take, must match the unsmoothed shelf exactly.
    RunInBlocks(smoothed, left, right, {129});
    RunInBlocks(plain, plainLeft, plainRight, {129});
    EXPECT_EQ(left, plainLeft);
    EXPECT_EQ(right, plainRight);
}

TEST(SmoothedShelf, RampSplitOverTwoCallsEndsExactlyAtTheTarget)
{
    Shelf shelf;
    shelf.SetParams(kFlat);
    shelf.SetParamById(Dsp::kParamGain, 12.0);
    EXPECT_EQ(shelf.RemainingTransitionSamples(), 128);

    std::vector<double> left(128, 0.0), right(128, 0.0);
    double* first[2] = {left.data(), right.data()};
    shelf.Process(100, first);
    EXPECT_EQ(shelf.RemainingTransitionSamples(), 28);
    // After 100 of the 128 samples of a 0 to 12 dB ramp, the gain stands at 12 * 100 / 128 =
    // 9.375, short of the target.
    EXPECT_NEAR(shelf.TransitionParams()[2], 12.0 * 100.0 / 128.0, 1e-12);
    EXPECT_NE(shelf.TransitionParams()[2], 12.0);

    double* second[2] = {left.data() + 100, right.data() + 100};
    shelf.Process(28, second);
    EXPECT_EQ(shelf.RemainingTransitionSamples(), 0);
    EXPECT_EQ(shelf.TransitionParams(), shelf.GetParams());
}

TEST(SmoothedShelf, ChangeDuringARampRestartsFromTheValuesReached)
{
    Shelf shelf;
    shelf.SetParams(kFlat);
    shelf.SetParamById(Dsp::kParamGain, 12.0);
    std::vector<double> left(256, 0.0), right(256, 0.0);
    double* channels[2] = {left.data(), right.data()};
    shelf.Process(64, channels);
    const double reached = shelf.TransitionParams()[2];
    EXPECT_NEAR(reached, 6.0, 1e-12);

    shelf.SetParamById(Dsp::kParamGain, -15.0);
    EXPECT_EQ(shelf.RemainingTransitionSamples(), 128);
    // The new ramp starts from the 6 dB reached, not from the old target, and again runs a full
    // 128 samples.
    EXPECT_EQ(shelf.TransitionParams()[2], reached);

    double* next[2] = {left.data() + 64, right.data() + 64};
    shelf.Process(64, next);
    // 64 of the 128 samples from 6 toward -15 cover half of the -21 dB distance: 6 - 10.5 = -4.5.
    EXPECT_NEAR(shelf.TransitionParams()[2], (6.0 - 15.0) / 2.0, 1e-12);
    EXPECT_EQ(shelf.RemainingTransitionSamples(), 64);
    double* last[2] = {left.data() + 128, right.data() + 128};
    // The last 64 ramp samples finish the ramp and the other 64 frames use the designed section,
    // so the gain lands exactly on -15.
    shelf.Process(128, last);
    EXPECT_EQ(shelf.RemainingTransitionSamples(), 0);
    EXPECT_EQ(shelf.TransitionParams()[2], -15.0);
}

TEST(SmoothedShelf, RampedShelfReachesTheTargetResponse)
{
    Shelf shelf;
    shelf.SetParams(kFlat);
    shelf.SetParams(kCut);
    // The designed (main) section is the target at once; only the audio ramps.
    EXPECT_NEAR(ResponseDb(shelf, 1000, 48000), -15.0, 1e-9);

    // A sine at the centre frequency comes out 15 dB down once the ramp and the transient are
    // over.
    const int length = 48000;
    std::vector<double> left(length), right(length, 0.0);
    for (int i = 0; i < length; ++i)
    {
        left[i] = std::sin(2.0 * kPi * 1000.0 * i / 48000.0);
    }
    RunInBlocks(shelf, left, right, {512});
    double peak = 0.0;
    // Only frames 24000 to 47999 count, far past the 128-sample ramp.
    for (int i = length / 2; i < length; ++i)
    {
        peak = std::max(peak, std::fabs(left[i]));
    }
    EXPECT_NEAR(20.0 * std::log10(peak), -15.0, 0.01);
}

} // namespace
