#include "engine/BandKernels.h"

#include "engine/BandTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace BandKernels
{
namespace
{

// Helpers are forced inline so each instruction-set clone of the loops gets its own copy.
#define KESTRUNE_LANE_INLINE __attribute__((always_inline)) inline

typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
typedef std::int64_t LaneMask __attribute__((vector_size(kLanes * sizeof(double))));

KESTRUNE_LANE_INLINE Lanes Load(const double* source) noexcept
{
    Lanes v;
    std::memcpy(&v, source, sizeof v);
    return v;
}

KESTRUNE_LANE_INLINE void Store(double* target, Lanes v) noexcept
{
    std::memcpy(target, &v, sizeof v);
}

KESTRUNE_LANE_INLINE Lanes Broadcast(double value) noexcept
{
    return Lanes{value, value, value, value, value, value, value, value};
}

KESTRUNE_LANE_INLINE Lanes Abs(Lanes v) noexcept
{
    const LaneMask noSign = ~(LaneMask{} + (std::int64_t{1} << 63));
    return __builtin_bit_cast(Lanes, __builtin_bit_cast(LaneMask, v) & noSign);
}

struct Section
{
    Lanes a1, a2, b0, b1, b2, w1, w2;

    KESTRUNE_LANE_INLINE explicit Section(const SectionLanes& s) noexcept
        : a1(Load(s.a1)), a2(Load(s.a2)), b0(Load(s.b0)), b1(Load(s.b1)), b2(Load(s.b2)),
          w1(Load(s.w1)), w2(Load(s.w2))
    {
    }

    KESTRUNE_LANE_INLINE void StoreState(SectionLanes& s) const noexcept
    {
        Store(s.w1, w1);
        Store(s.w2, w2);
    }

    // The filter library's Direct Form II step, lane by lane, in its order of operations.
    KESTRUNE_LANE_INLINE Lanes Step(Lanes x, Lanes offset) noexcept
    {
        const Lanes w = x - a1 * w1 - a2 * w2 + offset;
        const Lanes y = b0 * w + b1 * w1 + b2 * w2;
        w2 = w1;
        w1 = w;
        return y;
    }

    KESTRUNE_LANE_INLINE Lanes Step(Lanes x) noexcept
    {
        const Lanes w = x - a1 * w1 - a2 * w2;
        const Lanes y = b0 * w + b1 * w1 + b2 * w2;
        w2 = w1;
        w1 = w;
        return y;
    }

    // The same step for a section whose b0 and b2 are 1: multiplying by 1 is exact, so leaving
    // the two multiplications out changes no bit.
    KESTRUNE_LANE_INLINE Lanes StepWithUnitOuterTaps(Lanes x) noexcept
    {
        const Lanes w = x - a1 * w1 - a2 * w2;
        const Lanes y = w + b1 * w1 + w2;
        w2 = w1;
        w1 = w;
        return y;
    }
};

// A group's gain ramps through a block: the lanes' amplitudes and the design terms.
struct Ramp
{
    Lanes remaining, amplitude, amplitudeRatio, inverse, inverseRatio, alpha, negTwoCos;

    KESTRUNE_LANE_INLINE void LoadFrom(const ShelfRampLanes& ramp) noexcept
    {
        remaining = Load(ramp.remaining);
        amplitude = Load(ramp.amplitude);
        amplitudeRatio = Load(ramp.amplitudeRatio);
        inverse = Load(ramp.inverseAmplitude);
        inverseRatio = Load(ramp.inverseAmplitudeRatio);
        alpha = Load(ramp.alpha);
        negTwoCos = Load(ramp.negTwoCos);
    }

    KESTRUNE_LANE_INLINE void StoreProgress(ShelfRampLanes& ramp) const noexcept
    {
        Store(ramp.remaining, remaining);
        Store(ramp.amplitude, amplitude);
        Store(ramp.inverseAmplitude, inverse);
    }

    // The coefficients come in as the group's sections and leave as the next sample's: a lane
    // that still ramps moves its amplitude on and takes the band shelf's design at it, written
    // as the filter library writes it (a0 = 1 + alpha / A, the others divided by a0, here
    // multiplied by 1 / a0); the other lanes keep their section.
    KESTRUNE_LANE_INLINE void Next(Lanes& a1, Lanes& a2, Lanes& b0, Lanes& b1, Lanes& b2) noexcept
    {
        const Lanes zero = Broadcast(0.0);
        const Lanes one = Broadcast(1.0);
        const LaneMask ramping = remaining > zero;
        amplitude = ramping ? amplitude * amplitudeRatio : amplitude;
        inverse = ramping ? inverse * inverseRatio : inverse;
        remaining = ramping ? remaining - one : remaining;
        const Lanes alphaOverA = alpha * inverse;
        const Lanes alphaTimesA = alpha * amplitude;
        const Lanes scale = one / (one + alphaOverA);
        const Lanes cosTerm = negTwoCos * scale;
        a1 = ramping ? cosTerm : a1;
        a2 = ramping ? (one - alphaOverA) * scale : a2;
        b0 = ramping ? (one + alphaTimesA) * scale : b0;
        b1 = ramping ? cosTerm : b1;
        b2 = ramping ? (one - alphaTimesA) * scale : b2;
    }
};

} // namespace

ShelfRamp StartShelfRamp(int remaining, double gainDb, double stepDb, double alpha,
                         double cosOmega) noexcept
{
    ShelfRamp ramp;
    ramp.remaining = std::max(remaining, 0);
    ramp.amplitude = std::pow(10.0, gainDb / 40.0);
    ramp.amplitudeRatio = std::pow(10.0, stepDb / 40.0);
    ramp.inverseAmplitude = 1.0 / ramp.amplitude;
    ramp.inverseAmplitudeRatio = 1.0 / ramp.amplitudeRatio;
    ramp.alpha = alpha;
    ramp.negTwoCos = -2.0 * cosOmega;
    return ramp;
}

void SetShelfRamp(ShelfGroup& group, int slot, const ShelfRamp& ramp) noexcept
{
    ShelfRampLanes& lanes = group.ramp;
    for (int channel = 0; channel < 2; ++channel)
    {
        const int lane = LaneOf(slot, channel);
        lanes.remaining[lane] = ramp.remaining;
        lanes.amplitude[lane] = ramp.amplitude;
        lanes.amplitudeRatio[lane] = ramp.amplitudeRatio;
        lanes.inverseAmplitude[lane] = ramp.inverseAmplitude;
        lanes.inverseAmplitudeRatio[lane] = ramp.inverseAmplitudeRatio;
        lanes.alpha[lane] = ramp.alpha;
        lanes.negTwoCos[lane] = ramp.negTwoCos;
    }
    group.ramping = group.ramping || ramp.remaining > 0;
}

ShelfRamp ShelfRampAt(const ShelfGroup& group, int slot) noexcept
{
    const ShelfRampLanes& lanes = group.ramp;
    const int lane = LaneOf(slot, 0);
    ShelfRamp ramp;
    ramp.remaining = static_cast<int>(lanes.remaining[lane]);
    ramp.amplitude = lanes.amplitude[lane];
    ramp.amplitudeRatio = lanes.amplitudeRatio[lane];
    ramp.inverseAmplitude = lanes.inverseAmplitude[lane];
    ramp.inverseAmplitudeRatio = lanes.inverseAmplitudeRatio[lane];
    ramp.alpha = lanes.alpha[lane];
    ramp.negTwoCos = lanes.negTwoCos[lane];
    return ramp;
}

void DesignRampSections(ShelfGroup& group, int samples, SectionLanes* sections) noexcept
{
    Ramp ramp;
    ramp.LoadFrom(group.ramp);
    for (int i = 0; i < samples; ++i)
    {
        Lanes a1 = Load(group.section.a1), a2 = Load(group.section.a2);
        Lanes b0 = Load(group.section.b0), b1 = Load(group.section.b1);
        Lanes b2 = Load(group.section.b2);
        ramp.Next(a1, a2, b0, b1, b2);
        Store(sections[i].a1, a1);
        Store(sections[i].a2, a2);
        Store(sections[i].b0, b0);
        Store(sections[i].b1, b1);
        Store(sections[i].b2, b2);
    }
    ramp.StoreProgress(group.ramp);
}

// Function clones are resolved by an IFUNC relocation before the sanitizer runtimes are ready,
// which crashes ThreadSanitizer binaries at start-up; sanitizer builds use the portable kernel.
// So do clang builds (the fuzz targets): clang rejects the vector helpers inlined into a clone
// of another instruction set.
// Windows has no IFUNC relocations at all.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(__clang__) ||         \
    defined(_WIN32)
#define KESTRUNE_KERNEL_CLONES
#else
#define KESTRUNE_KERNEL_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

namespace
{

// Every section after the first of the analyser's Butterworth band-pass has the numerator
// 1 +- 2 z^-1 + z^-2 (the design puts the gain into the first), so those sections can take
// Section::StepWithUnitOuterTaps.
KESTRUNE_LANE_INLINE bool LaterSectionsHaveUnitOuterTaps(const AnalyserGroup& group) noexcept
{
    // Compared as bit patterns: 1.0 has exactly one.
    const LaneMask one = __builtin_bit_cast(LaneMask, Broadcast(1.0));
    LaneMask differing = LaneMask{};
    for (int s = 1; s < kBandPassSections; ++s)
    {
        differing |= (__builtin_bit_cast(LaneMask, Load(group.sections[s].b0)) ^ one) |
                     (__builtin_bit_cast(LaneMask, Load(group.sections[s].b2)) ^ one);
    }
    std::int64_t any = 0;
    for (int lane = 0; lane < kLanes; ++lane)
    {
        any |= differing[lane];
    }
    return any == 0;
}

template <bool UnitOuterTaps>
KESTRUNE_LANE_INLINE void AnalyseGroup(AnalyserGroup& group, const double* mid, const double* side,
                                       int frames) noexcept
{
    const Lanes one = Broadcast(1.0);
    const Lanes boost = Broadcast(kLevelBoost);
    Section s0(group.sections[0]);
    Section s1(group.sections[1]);
    Section s2(group.sections[2]);
    Section s3(group.sections[3]);
    Lanes offset = Load(group.offset);
    Lanes envelope = Load(group.envelope);
    const Lanes rise = Load(group.rise);
    const Lanes fall = Load(group.fall);
    Lanes peak = Broadcast(0.0);
    for (int j = 0; j < frames; ++j)
    {
        const double m = mid[j];
        const double s = side[j];
        const Lanes x = Lanes{m, s, m, s, m, s, m, s};
        offset = -offset;
        Lanes y = s0.Step(x, offset);
        if constexpr (UnitOuterTaps)
        {
            y = s3.StepWithUnitOuterTaps(s2.StepWithUnitOuterTaps(s1.StepWithUnitOuterTaps(y)));
        }
        else
        {
            y = s3.Step(s2.Step(s1.Step(y)));
        }
        const Lanes rectified = Abs(y);
        const Lanes coefficient = rectified > envelope ? rise : fall;
        envelope = (one - coefficient) * rectified + coefficient * envelope;
        peak = peak < envelope ? envelope : peak;
    }
    s0.StoreState(group.sections[0]);
    s1.StoreState(group.sections[1]);
    s2.StoreState(group.sections[2]);
    s3.StoreState(group.sections[3]);
    Store(group.offset, offset);
    Store(group.envelope, envelope);
    // Rounding is monotonic, so the boosted peak is the peak of the boosted envelope.
    Store(group.level, peak * boost);
}

} // namespace

KESTRUNE_KERNEL_CLONES void RunAnalyser(AnalyserGroup* groups, int groupCount, const double* mid,
                                        const double* side, int frames) noexcept
{
    for (int g = 0; g < groupCount; ++g)
    {
        AnalyserGroup& group = groups[g];
        if (LaterSectionsHaveUnitOuterTaps(group))
        {
            AnalyseGroup<true>(group, mid, side, frames);
        }
        else
        {
            AnalyseGroup<false>(group, mid, side, frames);
        }
    }
}

namespace
{

// The lanes of the pair of slots `pair` of a group (the slot's mid and side lanes).
KESTRUNE_LANE_INLINE LaneMask PairLanes(int pair) noexcept
{
    alignas(64) static constexpr std::int64_t kPairs[kBandsPerGroup][kLanes] = {
        {-1, -1, 0, 0, 0, 0, 0, 0},
        {0, 0, -1, -1, 0, 0, 0, 0},
        {0, 0, 0, 0, -1, -1, 0, 0},
        {0, 0, 0, 0, 0, 0, -1, -1},
    };
    LaneMask mask;
    std::memcpy(&mask, kPairs[pair], sizeof mask);
    return mask;
}

KESTRUNE_LANE_INLINE void StoreLanes(double* target, LaneMask mask, Lanes v) noexcept
{
    Store(target, mask ? v : Load(target));
}

// A slot starting in the wavefront: its state (and ramp) from the group into its lanes.
KESTRUNE_LANE_INLINE void LoadSlot(const ShelfGroup& group, LaneMask lanes, bool ramping, Lanes& w1,
                                   Lanes& w2, Lanes& offset, Ramp& ramp) noexcept
{
    w1 = lanes ? Load(group.section.w1) : w1;
    w2 = lanes ? Load(group.section.w2) : w2;
    offset = lanes ? Load(group.offset) : offset;
    if (ramping)
    {
        ramp.remaining = lanes ? Load(group.ramp.remaining) : ramp.remaining;
        ramp.amplitude = lanes ? Load(group.ramp.amplitude) : ramp.amplitude;
        ramp.inverse = lanes ? Load(group.ramp.inverseAmplitude) : ramp.inverse;
    }
}

// A slot finishing in the wavefront: its lanes' state (and ramp) back into the group.
KESTRUNE_LANE_INLINE void StoreSlot(ShelfGroup& group, LaneMask lanes, bool ramping, Lanes w1,
                                    Lanes w2, Lanes offset, const Ramp& ramp) noexcept
{
    StoreLanes(group.section.w1, lanes, w1);
    StoreLanes(group.section.w2, lanes, w2);
    StoreLanes(group.offset, lanes, offset);
    if (ramping)
    {
        StoreLanes(group.ramp.remaining, lanes, ramp.remaining);
        StoreLanes(group.ramp.amplitude, lanes, ramp.amplitude);
        StoreLanes(group.ramp.inverseAmplitude, lanes, ramp.inverse);
    }
}

// Runs a block through a chain of G groups as a wavefront: at step t, slot k works on frame
// t - k, so all slots run side by side. Every step runs all lanes of the groups that hold a
// working slot; the lanes of a slot that has not started yet or has already finished take
// throw-away input. So a slot's state is loaded into its lanes at the step it starts and
// written back at the step it finishes, and no lane needs a mask at any step. Group numbers are
// compile-time constants so that the states stay in registers.
template <int G, bool Ramps>
KESTRUNE_LANE_INLINE void RunWavefront(ShelfGroup* groups, int lastSlot, double* mid, double* side,
                                       int frames) noexcept
{
    Lanes a1[G], a2[G], b0[G], b1[G], b2[G], w1[G], w2[G], offset[G], previous[G];
    Ramp ramps[G]{};
    bool ramping[G];
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
    {
        const SectionLanes& s = groups[g].section;
        a1[g] = Load(s.a1);
        a2[g] = Load(s.a2);
        b0[g] = Load(s.b0);
        b1[g] = Load(s.b1);
        b2[g] = Load(s.b2);
        w1[g] = Load(s.w1);
        w2[g] = Load(s.w2);
        offset[g] = Load(groups[g].offset);
        previous[g] = Broadcast(0.0);
        ramping[g] = Ramps && groups[g].ramping;
        if (ramping[g])
        {
            ramps[g].LoadFrom(groups[g].ramp);
        }
    }
    const int outLane = 2 * (lastSlot % kBandsPerGroup);
    const int steps = frames + lastSlot;
    for (int t = 0; t < steps; ++t)
    {
        // Slot t starts at this step and slot t - frames + 1 finishes; the groups from the
        // finishing slot's to the starting slot's run.
        const int starting = t <= lastSlot ? t : -1;
        const int finishing = t - frames + 1;
        const int lowGroup = std::max(finishing, 0) / kBandsPerGroup;
        const int highGroup = std::min(t, lastSlot) / kBandsPerGroup;
        const Lanes head =
            t < frames ? Lanes{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, mid[t], side[t]} : Broadcast(0.0);
        Lanes current[G];
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
        {
            current[g] = previous[g];
            if (g < lowGroup || g > highGroup)
            {
                continue;
            }
            if (starting >= 0 && g == starting / kBandsPerGroup)
            {
                LoadSlot(groups[g], PairLanes(starting % kBandsPerGroup), ramping[g], w1[g], w2[g],
                         offset[g], ramps[g]);
            }
            // A ramping group's coefficients of this sample live in registers only.
            Lanes ga1 = a1[g], ga2 = a2[g], gb0 = b0[g], gb1 = b1[g], gb2 = b2[g];
            if (ramping[g])
            {
                ramps[g].Next(ga1, ga2, gb0, gb1, gb2);
            }
            const Lanes below = g == 0 ? head : previous[g - 1];
            const Lanes x = __builtin_shufflevector(below, previous[g], 6, 7, 8, 9, 10, 11, 12, 13);
            offset[g] = -offset[g];
            const Lanes w = x - ga1 * w1[g] - ga2 * w2[g] + offset[g];
            current[g] = gb0 * w + gb1 * w1[g] + gb2 * w2[g];
            w2[g] = w1[g];
            w1[g] = w;
            if (finishing >= 0 && g == finishing / kBandsPerGroup)
            {
                StoreSlot(groups[g], PairLanes(finishing % kBandsPerGroup), ramping[g], w1[g],
                          w2[g], offset[g], ramps[g]);
            }
        }
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
        {
            previous[g] = current[g];
        }
        if (t >= lastSlot)
        {
            // The last slot sits in the last group.
            mid[t - lastSlot] = previous[G - 1][outLane];
            side[t - lastSlot] = previous[G - 1][outLane + 1];
        }
    }
}

template <int G>
KESTRUNE_LANE_INLINE void RunWavefront(ShelfGroup* groups, bool ramps, int lastSlot, double* mid,
                                       double* side, int frames) noexcept
{
    if (ramps)
    {
        RunWavefront<G, true>(groups, lastSlot, mid, side, frames);
    }
    else
    {
        RunWavefront<G, false>(groups, lastSlot, mid, side, frames);
    }
}

// The wavefront compiled for the chain's group count.
template <int G = 1>
KESTRUNE_LANE_INLINE void RunWavefrontOfGroups(ShelfGroup* groups, int groupCount, bool ramps,
                                               int lastSlot, double* mid, double* side,
                                               int frames) noexcept
{
    if constexpr (G < kGroups)
    {
        if (groupCount != G)
        {
            RunWavefrontOfGroups<G + 1>(groups, groupCount, ramps, lastSlot, mid, side, frames);
            return;
        }
    }
    RunWavefront<G>(groups, ramps, lastSlot, mid, side, frames);
}

} // namespace

KESTRUNE_KERNEL_CLONES void RunShelfChain(ShelfGroup* groups, int lastSlot, double* mid,
                                          double* side, int frames) noexcept
{
    if (frames <= 0 || lastSlot < 0)
    {
        return;
    }
    const int groupCount = lastSlot / kBandsPerGroup + 1;
    bool anyRamping = false;
    for (int g = 0; g < groupCount; ++g)
    {
        anyRamping = anyRamping || groups[g].ramping;
    }
    RunWavefrontOfGroups(groups, groupCount, anyRamping, lastSlot, mid, side, frames);
}

} // namespace BandKernels
