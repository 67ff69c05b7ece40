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
};

KESTRUNE_LANE_INLINE LaneMask AllLanes() noexcept
{
    return LaneMask{} - 1;
}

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
    // in `working` that still ramps moves its amplitude on and takes the band shelf's design at
    // it, written as the filter library writes it (a0 = 1 + alpha / A, the others divided by
    // a0, here multiplied by 1 / a0); the other lanes keep their section.
    KESTRUNE_LANE_INLINE void Next(LaneMask working, Lanes& a1, Lanes& a2, Lanes& b0, Lanes& b1,
                                   Lanes& b2) noexcept
    {
        const Lanes zero = Broadcast(0.0);
        const Lanes one = Broadcast(1.0);
        const LaneMask ramping = working & (remaining > zero);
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
        ramp.Next(AllLanes(), a1, a2, b0, b1, b2);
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

KESTRUNE_KERNEL_CLONES void RunAnalyser(AnalyserGroup* groups, int groupCount, const double* mid,
                                        const double* side, int frames) noexcept
{
    const Lanes one = Broadcast(1.0);
    const Lanes boost = Broadcast(kLevelBoost);
    for (int g = 0; g < groupCount; ++g)
    {
        AnalyserGroup& group = groups[g];
        Section s0(group.sections[0]);
        Section s1(group.sections[1]);
        Section s2(group.sections[2]);
        Section s3(group.sections[3]);
        Lanes offset = Load(group.offset);
        Lanes envelope = Load(group.envelope);
        const Lanes rise = Load(group.rise);
        const Lanes fall = Load(group.fall);
        Lanes level = Broadcast(0.0);
        for (int j = 0; j < frames; ++j)
        {
            const double m = mid[j];
            const double s = side[j];
            const Lanes x = Lanes{m, s, m, s, m, s, m, s};
            offset = -offset;
            const Lanes y = s3.Step(s2.Step(s1.Step(s0.Step(x, offset))));
            const Lanes rectified = Abs(y);
            const Lanes coefficient = rectified > envelope ? rise : fall;
            envelope = (one - coefficient) * rectified + coefficient * envelope;
            const Lanes boosted = envelope * boost;
            level = level < boosted ? boosted : level;
        }
        s0.StoreState(group.sections[0]);
        s1.StoreState(group.sections[1]);
        s2.StoreState(group.sections[2]);
        s3.StoreState(group.sections[3]);
        Store(group.offset, offset);
        Store(group.envelope, envelope);
        Store(group.level, level);
    }
}

namespace
{

// The lanes of a chain through a block, as RunShelfChain holds them.
struct ChainLanes
{
    Lanes* a1;
    Lanes* a2;
    Lanes* b0;
    Lanes* b1;
    Lanes* b2;
    Lanes* w1;
    Lanes* w2;
    Lanes* offset;
    Lanes* previous;
    Ramp* ramps;
    const bool* ramping;
};

// Steps tBegin .. tEnd - 1 of the wavefront, where every slot holds a real frame, with the
// group count fixed at compile time so that the states stay in registers. Every lane's denormal
// offset flips at every step, so the offsets are the first step's with one shared sign.
template <int G, bool Ramps>
KESTRUNE_LANE_INLINE void FullSteps(const ChainLanes& c, int lastSlot, double* mid, double* side,
                                    int tBegin, int tEnd) noexcept
{
    Lanes w1[G], w2[G], previous[G];
    for (int g = 0; g < G; ++g)
    {
        w1[g] = c.w1[g];
        w2[g] = c.w2[g];
        previous[g] = c.previous[g];
    }
    const LaneMask signBit = LaneMask{} + (std::int64_t{1} << 63);
    LaneMask sign = LaneMask{};
    const int outLane = 2 * (lastSlot % kBandsPerGroup);
    for (int t = tBegin; t < tEnd; ++t)
    {
        sign ^= signBit;
        const Lanes head = Lanes{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, mid[t], side[t]};
        Lanes current[G];
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
        {
            // A ramping group's coefficients of this sample live in registers only.
            Lanes a1 = c.a1[g], a2 = c.a2[g], b0 = c.b0[g], b1 = c.b1[g], b2 = c.b2[g];
            if (Ramps && c.ramping[g])
            {
                c.ramps[g].Next(AllLanes(), a1, a2, b0, b1, b2);
            }
            const Lanes below = g == 0 ? head : previous[g - 1];
            const Lanes x = __builtin_shufflevector(below, previous[g], 6, 7, 8, 9, 10, 11, 12, 13);
            const Lanes offset =
                __builtin_bit_cast(Lanes, __builtin_bit_cast(LaneMask, c.offset[g]) ^ sign);
            const Lanes w = x - a1 * w1[g] - a2 * w2[g] + offset;
            current[g] = b0 * w + b1 * w1[g] + b2 * w2[g];
            w2[g] = w1[g];
            w1[g] = w;
        }
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
        {
            previous[g] = current[g];
        }
        // The last slot sits in the last group.
        mid[t - lastSlot] = previous[G - 1][outLane];
        side[t - lastSlot] = previous[G - 1][outLane + 1];
    }
    for (int g = 0; g < G; ++g)
    {
        c.w1[g] = w1[g];
        c.w2[g] = w2[g];
        c.previous[g] = previous[g];
        c.offset[g] = __builtin_bit_cast(Lanes, __builtin_bit_cast(LaneMask, c.offset[g]) ^ sign);
    }
}

template <int G>
KESTRUNE_LANE_INLINE void FullSteps(const ChainLanes& c, bool ramps, int lastSlot, double* mid,
                                    double* side, int tBegin, int tEnd) noexcept
{
    if (ramps)
    {
        FullSteps<G, true>(c, lastSlot, mid, side, tBegin, tEnd);
    }
    else
    {
        FullSteps<G, false>(c, lastSlot, mid, side, tBegin, tEnd);
    }
}

// The full steps compiled for the chain's group count.
template <int G = 1>
KESTRUNE_LANE_INLINE void FullStepsOfGroups(const ChainLanes& c, int groupCount, bool ramps,
                                            int lastSlot, double* mid, double* side, int tBegin,
                                            int tEnd) noexcept
{
    if constexpr (G < kGroups)
    {
        if (groupCount != G)
        {
            FullStepsOfGroups<G + 1>(c, groupCount, ramps, lastSlot, mid, side, tBegin, tEnd);
            return;
        }
    }
    FullSteps<G>(c, ramps, lastSlot, mid, side, tBegin, tEnd);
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
    Lanes a1[kGroups], a2[kGroups], b0[kGroups], b1[kGroups], b2[kGroups];
    Lanes w1[kGroups], w2[kGroups], offset[kGroups], previous[kGroups], slot[kGroups];
    for (int g = 0; g < groupCount; ++g)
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
        for (int lane = 0; lane < kLanes; ++lane)
        {
            slot[g][lane] = g * kBandsPerGroup + lane / 2;
        }
    }
    Ramp ramps[kGroups];
    bool ramping[kGroups] = {};
    bool anyRamping = false;
    for (int g = 0; g < groupCount; ++g)
    {
        ramping[g] = groups[g].ramping;
        anyRamping = anyRamping || ramping[g];
        if (ramping[g])
        {
            ramps[g].LoadFrom(groups[g].ramp);
        }
    }
    const ChainLanes lanes{a1, a2, b0, b1, b2, w1, w2, offset, previous, ramps, ramping};
    const int outGroup = lastSlot / kBandsPerGroup;
    const int outLane = 2 * (lastSlot % kBandsPerGroup);
    const int steps = frames + lastSlot;
    for (int t = 0; t < steps; ++t)
    {
        if (t == lastSlot && t < frames)
        {
            // Every slot holds a real frame from here to the last frame.
            FullStepsOfGroups(lanes, groupCount, anyRamping, lastSlot, mid, side, t, frames);
            t = frames - 1;
            continue;
        }
        const double m = t < frames ? mid[t] : 0.0;
        const double s = t < frames ? side[t] : 0.0;
        const Lanes head = Lanes{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, m, s};
        Lanes current[kGroups];
        {
            const Lanes now = Broadcast(t);
            const Lanes frameCount = Broadcast(frames);
            // While the wavefront fills and drains, only the groups between the first slot still
            // working (slots up to t - frames are done) and the last slot started (slot t) have a
            // lane to step; the others keep their state, and no working lane reads their output.
            const int firstGroup = std::max(0, t - frames + 1) / kBandsPerGroup;
            const int lastGroup = std::min(t, lastSlot) / kBandsPerGroup;
            for (int g = 0; g < groupCount; ++g)
            {
                current[g] = previous[g];
            }
            for (int g = firstGroup; g <= lastGroup; ++g)
            {
                const Lanes below = g == 0 ? head : previous[g - 1];
                const int lowSlot = g * kBandsPerGroup;
                // Every lane of the group works (the plain step, as in the full wavefront), or
                // only those whose slot holds a real frame.
                const bool allWork = lowSlot + kBandsPerGroup - 1 <= t && t - lowSlot < frames;
                const LaneMask active =
                    allWork ? AllLanes() : (slot[g] <= now) & (now - slot[g] < frameCount);
                Lanes ga1 = a1[g], ga2 = a2[g], gb0 = b0[g], gb1 = b1[g], gb2 = b2[g];
                if (ramping[g])
                {
                    ramps[g].Next(active, ga1, ga2, gb0, gb1, gb2);
                }
                const Lanes x =
                    __builtin_shufflevector(below, previous[g], 6, 7, 8, 9, 10, 11, 12, 13);
                if (allWork)
                {
                    offset[g] = -offset[g];
                    const Lanes w = x - ga1 * w1[g] - ga2 * w2[g] + offset[g];
                    current[g] = gb0 * w + gb1 * w1[g] + gb2 * w2[g];
                    w2[g] = w1[g];
                    w1[g] = w;
                    continue;
                }
                offset[g] = active ? -offset[g] : offset[g];
                const Lanes w = x - ga1 * w1[g] - ga2 * w2[g] + offset[g];
                current[g] = gb0 * w + gb1 * w1[g] + gb2 * w2[g];
                w2[g] = active ? w1[g] : w2[g];
                w1[g] = active ? w : w1[g];
            }
        }
        for (int g = 0; g < groupCount; ++g)
        {
            previous[g] = current[g];
        }
        if (t >= lastSlot)
        {
            mid[t - lastSlot] = previous[outGroup][outLane];
            side[t - lastSlot] = previous[outGroup][outLane + 1];
        }
    }
    for (int g = 0; g < groupCount; ++g)
    {
        Store(groups[g].section.w1, w1[g]);
        Store(groups[g].section.w2, w2[g]);
        Store(groups[g].offset, offset[g]);
        if (ramping[g])
        {
            ramps[g].StoreProgress(groups[g].ramp);
        }
    }
}

} // namespace BandKernels
