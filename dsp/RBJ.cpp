/*
 * Designs the RBJ peaking band shelf as one closed-form biquad and recovers its roots. The
 * frequency terms (cosine of the centre angle and the bandwidth alpha) depend only on sample rate,
 * centre and bandwidth, while the gain enters in a separate cheap step. DesignSection joins the
 * two steps, and its cached overload recomputes the terms only when one of those three inputs
 * changes. PoleZeroSections factors the stored section with QuadraticRoots.
 */
#include "dsp/RBJ.h"

#include <cmath>

namespace Dsp
{
namespace RBJ
{

// Example: a = 1, b = -3, c = 2 gives discriminant 1 and roots 2 then 1; a negative discriminant
// yields a conjugate pair through the complex square root.
void QuadraticRoots(double a, double b, double c, Complex& root1, Complex& root2)
{
    root2 = Complex(0.0, 0.0);
    if (a == 0.0)
    {
        root1 = b == 0.0 ? Complex(0.0, 0.0) : Complex(-c / b, 0.0);
        return;
    }
    // With c zero the roots are -b/a and 0, and the 0 stays in root2, matching the single-pole
    // section form.
    if (c == 0.0)
    {
        root1 = Complex(-b / a, 0.0);
        return;
    }
    const Complex root = std::sqrt(Complex(b * b - 4.0 * a * c, 0.0));
    root1 = (-b + root) / (2.0 * a);
    root2 = (-b - root) / (2.0 * a);
}

namespace Design
{

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kHalfLn2 = 0.34657359027997264;
} // namespace

ParamInfo BandShelf::ParamInfoAt(int position)
{
    switch (position)
    {
    case kPositionSampleRate:
        return MakeParamInfo(kParamSampleRate);
    case kPositionCenterFrequency:
        return MakeCenterFrequencyInfo();
    case kPositionGain:
        return MakeParamInfo(kParamGain);
    default:
        return MakeParamInfo(kParamBandwidthOctaves);
    }
}

BandShelfTerms BandShelf::ComputeTerms(double sampleRateHz, double centerFreqHz,
                                       double bandwidthOctaves) noexcept
{
    const double omega = kTwoPi * centerFreqHz / sampleRateHz;
    const double sinOmega = std::sin(omega);
    BandShelfTerms terms;
    terms.cosOmega = std::cos(omega);
    // Example: 48000 Hz with a 12000 Hz centre gives omega pi/2, cosOmega 0, and one octave gives
    // alpha = sinh(0.3466 * pi/2), about 0.572.
    terms.alpha = sinOmega * std::sinh(kHalfLn2 * bandwidthOctaves * omega / sinOmega);
    return terms;
}

BiquadCoefficients BandShelf::SectionFromTerms(const BandShelfTerms& terms, double gainDb) noexcept
{
    // A = 10^(gainDb/40); at 0 dB A is 1, so both triples are equal and the section is unity. The
    // first triple has the cookbook peaking denominator's form (alpha / A), the second the
    // numerator's (alpha * A).
    const double amplitude = std::pow(10.0, gainDb / 40.0);
    const double alpha = terms.alpha;
    BiquadCoefficients section;
    section.SetCoefficients(1.0 + alpha / amplitude, -2.0 * terms.cosOmega, 1.0 - alpha / amplitude,
                            1.0 + alpha * amplitude, -2.0 * terms.cosOmega,
                            1.0 - alpha * amplitude);
    return section;
}

BiquadCoefficients BandShelf::DesignSection(double sampleRateHz, double centerFreqHz, double gainDb,
                                            double bandwidthOctaves) noexcept
{
    return SectionFromTerms(ComputeTerms(sampleRateHz, centerFreqHz, bandwidthOctaves), gainDb);
}

void BandShelf::DesignSection(const FilterParams& params, SectionCache& cache,
                              BiquadCoefficients& section) noexcept
{
    const double sampleRateHz = params[kPositionSampleRate];
    const double centerFreqHz = params[kPositionCenterFrequency];
    const double bandwidthOctaves = params[kPositionBandwidth];
    // Comparison is exact, so any changed input recomputes the terms, as does a NaN input, which
    // never compares equal; the gain is applied afresh on every call.
    if (!cache.valid || cache.sampleRateHz != sampleRateHz || cache.centerFreqHz != centerFreqHz ||
        cache.bandwidthOctaves != bandwidthOctaves)
    {
        cache.terms = ComputeTerms(sampleRateHz, centerFreqHz, bandwidthOctaves);
        cache.sampleRateHz = sampleRateHz;
        cache.centerFreqHz = centerFreqHz;
        cache.bandwidthOctaves = bandwidthOctaves;
        cache.valid = true;
    }
    section = SectionFromTerms(cache.terms, params[kPositionGain]);
}

void BandShelf::Apply(const FilterParams& params) noexcept
{
    section_ = DesignSection(params[kPositionSampleRate], params[kPositionCenterFrequency],
                             params[kPositionGain], params[kPositionBandwidth]);
}

std::vector<PoleZeroSection> BandShelf::PoleZeroSections() const
{
    const BiquadCoefficients& c = section_;
    PoleZeroSection roots;
    QuadraticRoots(c.a0, c.a1 * c.a0, c.a2 * c.a0, roots.poles[0], roots.poles[1]);
    QuadraticRoots(c.b0 * c.a0, c.b1 * c.a0, c.b2 * c.a0, roots.zeros[0], roots.zeros[1]);
    return {roots};
}

} // namespace Design
} // namespace RBJ
} // namespace Dsp
