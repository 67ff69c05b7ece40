/*
 * Computes the static magnitude response of the band shelves for one set of band gains at one
 * sample rate. The constructor designs one section for each band that has a nonzero gain and is
 * carried at the rate, packed at the front of sections_. Magnitude multiplies their responses at a
 * frequency.
 */
#include "engine/BandResponse.h"

#include "dsp/RBJ.h"
#include "product/Decibels.h"

#include <cmath>
#include <complex>
#include <cstddef>

BandResponse::BandResponse(double sampleRateHz,
                           const std::array<double, kBandCount>& gainsDb) noexcept
    : sampleRateHz_(sampleRateHz)
{
    for (int band = 0; band < kBandCount; ++band)
    {
        const double gainDb = gainsDb[static_cast<std::size_t>(band)];
        // Zero-gain bands and bands not carried at this rate add no section, so sectionCount_
        // counts only the active ones.
        if (gainDb == 0.0 || !BandCarriedAt(band, sampleRateHz))
        {
            continue;
        }
        sections_[static_cast<std::size_t>(sectionCount_++)] =
            Dsp::RBJ::Design::BandShelf::DesignSection(sampleRateHz, BandCentreHz(band), gainDb,
                                                       kShelfWidthOctaves);
    }
}

double BandResponse::Magnitude(double freqHz) const noexcept
{
    // With no sections the product stays 1.0, which is 0 dB.
    double magnitude = 1.0;
    for (int i = 0; i < sectionCount_; ++i)
    {
        magnitude *= std::abs(
            Dsp::SectionResponse(sections_[static_cast<std::size_t>(i)], freqHz / sampleRateHz_));
    }
    return magnitude;
}

double BandResponse::MagnitudeDb(double freqHz) const noexcept
{
    return AmplitudeDb(Magnitude(freqHz));
}
