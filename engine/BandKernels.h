#pragma once

// Vectorised inner loops of the engine. The bands' filters are run with several bands and both
// channels side by side in one register, each lane doing exactly the arithmetic of the filter
// library's Direct Form II step in the same order, so the results are identical sample for
// sample to running the filters one by one. The one exception is the sections of a gain ramp,
// which the kernel designs its own faster way (see ShelfRampLanes).
//
// Lane layout: a group holds kBandsPerGroup bands; lane 2 * (band % kBandsPerGroup) + channel,
// channel 0 the mid and channel 1 the side signal.

namespace BandKernels
{

inline constexpr int kLanes = 8;
inline constexpr int kBandsPerGroup = kLanes / 2;
inline constexpr int kGroups = 8; // 32 band slots for 31 bands; the spare slot is inert
inline constexpr int kBandPassSections = 4;

inline constexpr int LaneOf(int band, int channel)
{
    return 2 * (band % kBandsPerGroup) + channel;
}
inline constexpr int GroupOf(int band)
{
    return band / kBandsPerGroup;
}

// One biquad section per lane: normalised coefficients and Direct Form II state.
struct alignas(64) SectionLanes
{
    double a1[kLanes];
    double a2[kLanes];
    double b0[kLanes];
    double b1[kLanes];
    double b2[kLanes];
    double w1[kLanes];
    double w2[kLanes];
};

// The analyser of one group: a four-section band-pass per lane followed by an envelope follower
// (computed in every lane; the caller keeps the lanes of the measured channel).
struct alignas(64) AnalyserGroup
{
    SectionLanes sections[kBandPassSections];
    double offset[kLanes]; // denormal offset of each lane's first section
    double envelope[kLanes];
    double rise[kLanes];
    double fall[kLanes];
    double level[kLanes]; // out: largest smoothed value of the block, +3 dB
};

// A band shelf's gain ramp per lane: the section is redesigned at every ramp sample from an
// amplitude 10^(gain / 40) that moves by a constant factor, and the lane's own section applies
// once the ramp has run out. The filter library redesigns from the gain itself through pow at
// every sample; the factor reproduces those coefficients to within 1e-13 relative (ramps of at
// most 128 samples) at a fraction of the cost.
struct alignas(64) ShelfRampLanes
{
    double remaining[kLanes];        // ramp samples still to run; 0 where no ramp runs
    double amplitude[kLanes];        // 10^(gain / 40) of the last ramp sample run
    double amplitudeRatio[kLanes];   // 10^(step / 40)
    double inverseAmplitude[kLanes]; // 1 / amplitude, moved by its own factor
    double inverseAmplitudeRatio[kLanes];
    double alpha[kLanes];     // the design's bandwidth term
    double negTwoCos[kLanes]; // -2 cos(omega)
};

// One group of a chain of band shelves: slot 4 * group + lane / 2 of the chain.
struct alignas(64) ShelfGroup
{
    SectionLanes section;  // the section in force outside a ramp
    double offset[kLanes]; // denormal offset of each lane's section
    ShelfRampLanes ramp;
    bool ramping = false; // some lane ramps: the kernel reads and writes `ramp`
};

// One shelf's gain ramp as the chain runs it (the values of its lanes in ShelfRampLanes).
struct ShelfRamp
{
    int remaining = 0; // ramp samples still to run; 0: no ramp
    double amplitude = 1.0;
    double amplitudeRatio = 1.0;
    double inverseAmplitude = 1.0;
    double inverseAmplitudeRatio = 1.0;
    double alpha = 0.0;
    double negTwoCos = 0.0;
};

// A ramp of a band shelf (frequency terms alpha and cos omega) standing at gainDb and moving
// by stepDb per sample for `remaining` samples.
ShelfRamp StartShelfRamp(int remaining, double gainDb, double stepDb, double alpha,
                         double cosOmega) noexcept;

// Puts `ramp` into both lanes of chain slot `slot` of its group; a ramp with samples to run
// marks the group ramping.
void SetShelfRamp(ShelfGroup& group, int slot, const ShelfRamp& ramp) noexcept;

// The ramp of chain slot `slot` as the kernel left it.
ShelfRamp ShelfRampAt(const ShelfGroup& group, int slot) noexcept;

// Runs `samples` ramp samples of every lane of `group` without filtering, writing the section
// each lane runs at each sample into sections[0 .. samples - 1] (coefficients only): the
// kernel's own arithmetic, for tests.
void DesignRampSections(ShelfGroup& group, int samples, SectionLanes* sections) noexcept;

// Runs mid and side, in place, through a chain of single-section filters: slot 0 first, the
// output of each slot feeding the next, up to lastSlot (at most kGroups * kBandsPerGroup - 1).
// Lanes of a group marked ramping run their ramps (and count them down in `ramp.remaining`).
// The chain is computed as a wavefront, slot k working on frame t - k at step t, so all slots
// run side by side. Audio thread; no allocation.
void RunShelfChain(ShelfGroup* groups, int lastSlot, double* mid, double* side,
                   int frames) noexcept;

// Runs frames samples of mid and side through every group. Audio thread; no allocation.
void RunAnalyser(AnalyserGroup* groups, int groupCount, const double* mid, const double* side,
                 int frames) noexcept;

} // namespace BandKernels
