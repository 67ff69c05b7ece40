/*
 * Checks the cascaded biquad filters against a plain direct-form-I reference. It also pins down
 * how they handle block splits, float buffers, silence, state reset, an unconfigured filter and
 * aliased channel pointers. Each test configures a filter with SetParams, runs copies of random or
 * silent signals through RunInBlocks or Process in place, and compares the result with an output
 * computed independently. Tolerance is 1e-12 against the reference and exact equality where two
 * runs of the same design are compared, so the filter must reproduce the reference arithmetic very
 * closely.
 */
#include "tests/dsp/DspTestUtil.h"

#include <gtest/gtest.h>

namespace
{

using Dsp::BiquadCoefficients;

// Plain reference: each section as the direct-form-I difference equation, with the alternating
// offset (-1e-8 first) added to the input of the first section.
std::vector<double> ReferenceCascade(const BiquadCoefficients* sections, int sectionCount,
                                     const std::vector<double>& input)
{
    // Per-section delay line holding the two previous inputs and outputs. Every section starts
    // from zero, so the reference always begins at rest.
    struct History
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::vector<History> history(sectionCount);
    std::vector<double> output(input.size());
    // Starting from the positive constant and negating before use is what makes frame 0 negative.
    // The phase runs over the whole input and is added once, before the first section only.
    double offset = Dsp::kDenormalOffset;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        offset = -offset;
        double x = input[i] + offset;
        for (int k = 0; k < sectionCount; ++k)
        {
            const BiquadCoefficients& c = sections[k];
            History& h = history[k];
            // a0 is never read, so the coefficients must already be normalised so that the leading
            // denominator term is 1.
            const double y = c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2 - c.a1 * h.y1 - c.a2 * h.y2;
            h.x2 = h.x1;
            h.x1 = x;
            h.y2 = h.y1;
            h.y1 = y;
            // Each section's output becomes the next section's input, so the sections run in array
            // order.
            x = y;
        }
        output[i] = x;
    }
    return output;
}

// Builds the reference from the filter's own designed sections, so this checks the processing path
// and not the design. Left and right get different seeds, which catches channels sharing state.
template <typename FilterType>
void ExpectMatchesReference(FilterType& filter, std::size_t length, std::uint32_t seed,
                            double tolerance)
{
    const auto& design = filter.GetDesign();
    const std::vector<double> left = RandomSignal(length, seed);
    const std::vector<double> right = RandomSignal(length, seed + 1);
    const std::vector<double> expectedLeft =
        ReferenceCascade(design.Sections(), design.SectionCount(), left);
    const std::vector<double> expectedRight =
        ReferenceCascade(design.Sections(), design.SectionCount(), right);

    std::vector<double> outLeft = left;
    std::vector<double> outRight = right;
    // The max keeps the block size positive. With length 0, RunInBlocks skips its loop and instead
    // makes a single Process(0, ...) call, which the 0 case exercises.
    RunInBlocks(filter, outLeft, outRight, {static_cast<int>(std::max<std::size_t>(length, 1))});
    for (std::size_t i = 0; i < length; ++i)
    {
        // ASSERT stops at the first diverging frame, since every later frame would also differ
        // once the state diverges.
        ASSERT_NEAR(outLeft[i], expectedLeft[i], tolerance) << "frame " << i;
        ASSERT_NEAR(outRight[i], expectedRight[i], tolerance) << "frame " << i;
    }
}

// Parameterised on signal length, so empty, single-sample, around-128 and long odd inputs all go
// through the same comparison.
class CascadeAgainstReference : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(CascadeAgainstReference, BandPassAndLowPassAndShelf)
{
    const std::size_t length = GetParam();
    BandPass band;
    // The fourth value is bandwidth in Hz: 1000 * (2^(1/6) - 2^(-1/6)) ≈ 231.56 Hz around a 1000
    // Hz centre.
    band.SetParams({44100, 4, 1000, ThirdOctaveWidthHz(1000)});
    ExpectMatchesReference(band, length, 11, 1e-12);

    LowPass lowPass;
    // Order 8 with the cutoff at a quarter of the 88200 Hz rate.
    lowPass.SetParams({88200, 8, 22050});
    ExpectMatchesReference(lowPass, length, 21, 1e-12);

    PlainShelf shelf;
    // Centre 200 Hz, -12 dB gain, 1/3 octave bandwidth.
    shelf.SetParams({48000, 200, -12, 1.0 / 3.0});
    ExpectMatchesReference(shelf, length, 31, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(OddLengths, CascadeAgainstReference,
                         ::testing::Values(0u, 1u, 127u, 128u, 129u, 4097u));

// Cycling blocks of 1, 127, 128, 129, 0 and 3 must give bit-identical output to one 4097-sample
// block. Neither the section state nor the offset phase may depend on where blocks end, and a
// zero-size block must change nothing.
TEST(Cascade, BlockSplitDoesNotChangeTheOutput)
{
    const std::vector<double> left = RandomSignal(4097, 5);
    const std::vector<double> right = RandomSignal(4097, 6);
    BandPass whole;
    BandPass split;
    whole.SetParams({48000, 4, 5000, 1200});
    split.SetParams({48000, 4, 5000, 1200});
    std::vector<double> wholeLeft = left, wholeRight = right;
    std::vector<double> splitLeft = left, splitRight = right;
    RunInBlocks(whole, wholeLeft, wholeRight, {4097});
    RunInBlocks(split, splitLeft, splitRight, {1, 127, 128, 129, 0, 3});
    EXPECT_EQ(wholeLeft, splitLeft);
    EXPECT_EQ(wholeRight, splitRight);
}

// A unit impulse on the left channel gives the impulse response. Its transform, truncated at 2^15
// samples and including the tiny offset response, must match the product of the two section
// responses to 1e-6. band.Response must match that product to 1e-12.
TEST(Cascade, ImpulseResponseOfTwoSectionsMatchesTheProductOfTheirResponses)
{
    BandPass band;
    band.SetParams({44100, 2, 3000, 800});
    // ASSERT stops the test before sections[1] is read if the order-2 band pass does not yield
    // exactly two sections.
    ASSERT_EQ(band.GetDesign().SectionCount(), 2);
    const int length = 1 << 15;
    std::vector<double> left(length, 0.0);
    std::vector<double> right(length, 0.0);
    left[0] = 1.0;
    RunInBlocks(band, left, right, {length});

    const BiquadCoefficients* sections = band.GetDesign().Sections();
    // Frequencies are fractions of the sample rate; 3000/44100 is the band's centre.
    for (double f : {0.01, 0.05, 3000.0 / 44100.0, 0.1, 0.3})
    {
        std::complex<double> transform(0.0, 0.0);
        for (int n = 0; n < length; ++n)
        {
            transform += left[n] * std::polar(1.0, -2.0 * kPi * f * n);
        }
        const std::complex<double> product =
            Dsp::SectionResponse(sections[0], f) * Dsp::SectionResponse(sections[1], f);
        EXPECT_NEAR(std::abs(transform - product), 0.0, 1e-6) << f;
        EXPECT_NEAR(std::abs(band.Response(f) - product), 0.0, 1e-12) << f;
    }
}

// Float and double buffers start from identical float-representable values. Each float output must
// equal the double output rounded to float exactly, so the float path may only round once, on
// output.
TEST(Cascade, FloatProcessingRoundsTheDoubleResult)
{
    const std::vector<double> source = RandomSignal(300, 9);
    std::vector<float> floatLeft(source.begin(), source.end());
    // The right channel is the same data reversed, so the two channels carry different signals.
    std::vector<float> floatRight(source.rbegin(), source.rend());
    std::vector<double> doubleLeft(floatLeft.begin(), floatLeft.end());
    std::vector<double> doubleRight(floatRight.begin(), floatRight.end());

    BandPass asFloat;
    BandPass asDouble;
    asFloat.SetParams({44100, 4, 2000, 460});
    asDouble.SetParams({44100, 4, 2000, 460});
    float* floatChannels[2] = {floatLeft.data(), floatRight.data()};
    double* doubleChannels[2] = {doubleLeft.data(), doubleRight.data()};
    asFloat.Process(300, floatChannels);
    asDouble.Process(300, doubleChannels);
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_EQ(floatLeft[i], static_cast<float>(doubleLeft[i])) << i;
        EXPECT_EQ(floatRight[i], static_cast<float>(doubleRight[i])) << i;
    }
}

// With zero input, only the alternating offset drives the shelf. Frame 0 sees zero state, so its
// output is exactly -1e-8 * b0. By frame 2048 the transient has died away and the output
// alternates at the Nyquist rate with magnitude within 1e-10 of 1e-8. Its sign follows the offset:
// negative on even frames.
TEST(Cascade, SilenceYieldsTheResponseToTheAlternatingOffset)
{
    PlainShelf shelf;
    shelf.SetParams({44100, 1000, 6, 1.0 / 3.0});
    std::vector<double> left(4096, 0.0);
    std::vector<double> right(4096, 0.0);
    RunInBlocks(shelf, left, right, {4096});
    const double b0 = shelf.GetDesign().Section().b0;
    EXPECT_EQ(left[0], -1e-8 * b0);
    EXPECT_EQ(right[0], -1e-8 * b0);
    for (int i = 2048; i < 4096; ++i)
    {
        EXPECT_NEAR(std::fabs(left[i]), 1e-8, 1e-10) << i;
        EXPECT_GT(left[i] * (i % 2 == 0 ? -1.0 : 1.0), 0.0) << i;
    }
}

// A reset that also restarted the offset would give -1e-8 * b0 here instead of +1e-8 * b0.
TEST(Cascade, ResetStateClearsTheSectionsButKeepsTheOffsetPhase)
{
    PlainShelf shelf;
    shelf.SetParams({44100, 1000, 6, 1.0 / 3.0});
    std::vector<double> left = RandomSignal(127, 3);
    std::vector<double> right = RandomSignal(127, 4);
    RunInBlocks(shelf, left, right, {127});
    shelf.ResetState();

    double silence[2] = {0.0, 0.0};
    double* channels[2] = {&silence[0], &silence[1]};
    shelf.Process(1, channels);
    // 127 samples used the offset so far, so the next one is +1e-8 on a cleared state.
    const double b0 = shelf.GetDesign().Section().b0;
    EXPECT_EQ(silence[0], 1e-8 * b0);
    EXPECT_EQ(silence[1], 1e-8 * b0);
}

// No SetParams call has been made. The checked samples come back exactly, so not even the
// alternating offset is added.
TEST(Cascade, UnconfiguredFilterPassesSamplesThrough)
{
    BandPass band;
    double samples[2][3] = {{0.5, -0.25, 1.0}, {0.1, 0.2, 0.3}};
    double* channels[2] = {samples[0], samples[1]};
    band.Process(3, channels);
    EXPECT_EQ(samples[0][0], 0.5);
    EXPECT_EQ(samples[1][2], 0.3);
}

} // namespace

namespace
{

// Both channel pointers on one buffer: the buffer goes through channel 0's state and then
// through channel 1's, as if the two channels were run one after the other.
TEST(Cascade, SameBufferForBothChannelsRunsThemInTurn)
{
    const std::vector<double> input = RandomSignal(257, 41);
    std::vector<double> shared = input;
    BandPass aliased;
    aliased.SetParams({44100, 4, 1000, 231});
    double* both[2] = {shared.data(), shared.data()};
    aliased.Process(257, both);

    // The expected result comes from two separate filters run in place on one buffer, first as
    // channel 0 and then as channel 1. The other channel is a zero buffer whose output is ignored.
    std::vector<double> expected = input;
    std::vector<double> unused(257, 0.0);
    BandPass first;
    BandPass second;
    first.SetParams({44100, 4, 1000, 231});
    second.SetParams({44100, 4, 1000, 231});
    double* asChannel0[2] = {expected.data(), unused.data()};
    first.Process(257, asChannel0);
    double* asChannel1[2] = {unused.data(), expected.data()};
    second.Process(257, asChannel1);
    EXPECT_EQ(shared, expected);
}

} // namespace
