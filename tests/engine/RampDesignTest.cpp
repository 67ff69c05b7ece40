// The vectorised chain designs a ramping shelf's sections from an amplitude stepped by a
// constant factor; the filter library designs each from the ramped gain through pow. Every
// coefficient of every ramp sample stays within 1e-12 (relative to the coefficient, or to 1
// below it) of the library's, over the supported rates, the whole gain range, restarts in the
// middle of a ramp and ramps split over blocks.

#include "dsp/Dsp.h"
#include "engine/BandKernels.h"
#include "product/Bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

using Shelf = Dsp::SmoothedFilterDesign<Dsp::RBJ::Design::BandShelf, 2, Dsp::DirectFormII>;
using Design = Dsp::RBJ::Design::BandShelf;

constexpr double kCoefficientBound = 1e-12;

struct RampCase
{
    double rateHz;
    int band;
    double fromDb;
    std::vector<double> targetsDb; // each set after the blocks before it
    int blockFrames;
};

double Difference(double ours, double library)
{
    return std::fabs(ours - library) / std::max(1.0, std::fabs(library));
}

// Runs one block of the shelf's ramp through the kernel's design and through the library's own
// stepping of the gain; returns the largest coefficient difference.
double CompareBlock(Shelf& shelf, int frames)
{
    const Dsp::FilterParams& at = shelf.TransitionParams();
    const Dsp::RBJ::Design::BandShelfTerms terms =
        Design::ComputeTerms(at[Design::kPositionSampleRate], at[Design::kPositionCenterFrequency],
                             at[Design::kPositionBandwidth]);
    const double step = shelf.TransitionStep()[Design::kPositionGain];
    const int remaining = shelf.RemainingTransitionSamples();

    BandKernels::ShelfGroup group{};
    const Dsp::BiquadCoefficients& target = shelf.GetDesign().Section();
    for (int lane = 0; lane < BandKernels::kLanes; ++lane)
    {
        group.section.a1[lane] = target.a1;
        group.section.a2[lane] = target.a2;
        group.section.b0[lane] = target.b0;
        group.section.b1[lane] = target.b1;
        group.section.b2[lane] = target.b2;
    }
    BandKernels::SetShelfRamp(group, 1,
                              BandKernels::StartShelfRamp(remaining, at[Design::kPositionGain],
                                                          step, terms.alpha, terms.cosOmega));
    std::vector<BandKernels::SectionLanes> ours(static_cast<std::size_t>(frames));
    BandKernels::DesignRampSections(group, frames, ours.data());

    double largest = 0.0;
    Dsp::FilterParams params = at;
    for (int i = 0; i < frames; ++i)
    {
        Dsp::BiquadCoefficients library = target;
        if (i < remaining)
        {
            params[Design::kPositionGain] += step;
            library = Design::DesignSection(params[0], params[1], params[2], params[3]);
        }
        for (int channel = 0; channel < 2; ++channel)
        {
            const int lane = BandKernels::LaneOf(1, channel);
            const BandKernels::SectionLanes& s = ours[static_cast<std::size_t>(i)];
            largest =
                std::max({largest, Difference(s.a1[lane], library.a1),
                          Difference(s.a2[lane], library.a2), Difference(s.b0[lane], library.b0),
                          Difference(s.b1[lane], library.b1), Difference(s.b2[lane], library.b2)});
        }
        // The slot's neighbours ramp nothing: they keep their section exactly.
        EXPECT_EQ(ours[static_cast<std::size_t>(i)].a1[BandKernels::LaneOf(0, 0)], target.a1);
    }
    shelf.AdvanceTransition(frames);
    return largest;
}

TEST(RampDesign, SectionsStayWithinTheBoundOfTheLibrarysRedesign)
{
    const RampCase cases[] = {
        {48000, 10, 0.0, {15.0}, 128},
        {48000, 10, 0.0, {15.0}, 64},
        {44100, 0, -15.0, {15.0, -15.0}, 32},
        {44100, 30, 15.0, {-15.0}, 1},
        {8000, 22, 0.0, {-15.0, 12.0, -3.0}, 100},
        {768000, 0, 6.0, {-9.0}, 77},
        {768000, 30, -0.5, {0.25}, 4096},
        {96000, 15, 3.0, {3.0000000001}, 64},             // a step of 8e-13 dB
        {22050, 27, 2.5, {-30.0, 31.0}, 50},              // Auto EQ gains beyond the user range
        {11025, 24, 0.0, {4.9406564584124654e-324}, 128}, // too small to step
    };
    double largest = 0.0;
    for (const RampCase& c : cases)
    {
        Shelf shelf;
        const double centreHz = BandCentreHz(c.band);
        shelf.SetParams({c.rateHz, centreHz, c.fromDb, kShelfWidthOctaves});
        for (double targetDb : c.targetsDb)
        {
            shelf.SetParamById(Dsp::kParamGain, targetDb);
            // Two blocks of each ramp, then the next target restarts from where it stands.
            for (int block = 0; block < 2; ++block)
            {
                const double difference = CompareBlock(shelf, c.blockFrames);
                EXPECT_LE(difference, kCoefficientBound)
                    << c.rateHz << " Hz, band " << c.band << ", to " << targetDb << " dB";
                largest = std::max(largest, difference);
            }
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", largest);
    RecordProperty("largest_coefficient_difference", text);
}

} // namespace
