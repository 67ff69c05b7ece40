#pragma once

// The uniform filter interface and the templates that implement it for a design.
//
// A design supplies:
//   static constexpr int kDesignKind, kParamCount, kMaxSections;
//   static constexpr const char* kDesignName;
//   static ParamInfo ParamInfoAt(int position);          // position already validated
//   void Apply(const FilterParams& params);               // redesign, allocation-free
//   int SectionCount() const; const BiquadCoefficients* Sections() const;
//   std::vector<PoleZeroSection> PoleZeroSections() const;
//   Complex Response(double normalisedFreq) const;
// A single-section design usable with SmoothedFilterDesign also supplies
//   struct SectionCache;  static void DesignSection(const FilterParams&, SectionCache&,
//                                                   BiquadCoefficients&) noexcept;

#include "dsp/Biquad.h"
#include "dsp/Params.h"
#include "dsp/PoleZero.h"
#include "dsp/State.h"

#include <cmath>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace Dsp
{

// A two-channel IIR filter configured through eight parameter values. Owners create filters
// individually and delete them through this interface. One thread at a time.
class Filter
{
public:
    virtual ~Filter() = default;

    virtual int DesignKind() const = 0;
    virtual const char* DesignName() const = 0;
    virtual int ParamCount() const = 0;
    // Throws std::logic_error("invalid usage of ParamInfo") outside 0 .. ParamCount() - 1.
    virtual ParamInfo GetParamInfo(int position) const = 0;
    virtual std::vector<PoleZeroSection> PoleZeroSections() const = 0;
    // H(e^{i 2 pi f}) with f a frequency divided by the sample rate.
    virtual Complex Response(double normalisedFreq) const = 0;
    virtual int ChannelCount() const = 0;
    // Clears the section states; the denormal offsets keep their values.
    virtual void ResetState() noexcept = 0;
    // Filters channels[0] .. channels[ChannelCount() - 1] in place, sampleCount samples each.
    // Audio thread: allocates nothing, takes no lock.
    virtual void Process(int sampleCount, double* const* channels) noexcept = 0;
    // Same with float samples; the arithmetic is in double.
    virtual void Process(int sampleCount, float* const* channels) noexcept = 0;

    // Copies params into the current parameters and redesigns. Must be called before the first
    // Process. Allocates nothing.
    void SetParams(const FilterParams& params)
    {
        params_ = params;
        ApplyParams(params);
    }

    // Stores value at the highest position whose kind matches and redesigns; a kind the design
    // does not have is ignored.
    void SetParamById(int kind, double value)
    {
        for (int position = ParamCount() - 1; position >= 0; --position)
        {
            if (GetParamInfo(position).kind == kind)
            {
                params_[position] = value;
                ApplyParams(params_);
                return;
            }
        }
    }

    const FilterParams& GetParams() const { return params_; }

protected:
    virtual void ApplyParams(const FilterParams& params) = 0;

    FilterParams params_{};
};

// Implements the design-facing part of the interface around one Design object.
template <typename Design> class FilterDesignBase : public Filter
{
public:
    int DesignKind() const override { return Design::kDesignKind; }
    const char* DesignName() const override { return Design::kDesignName; }
    int ParamCount() const override { return Design::kParamCount; }

    ParamInfo GetParamInfo(int position) const override
    {
        if (position < 0 || position >= Design::kParamCount)
        {
            throw std::logic_error("invalid usage of ParamInfo");
        }
        return Design::ParamInfoAt(position);
    }

    std::vector<PoleZeroSection> PoleZeroSections() const override
    {
        return design_.PoleZeroSections();
    }

    Complex Response(double normalisedFreq) const override
    {
        return design_.Response(normalisedFreq);
    }

    const Design& GetDesign() const { return design_; }

protected:
    void ApplyParams(const FilterParams& params) override { design_.Apply(params); }

    Design design_;
};

// A design with per-channel Direct Form II states, redesigned at once on every change.
template <typename Design, int Channels, typename StateType>
class FilterDesign : public FilterDesignBase<Design>
{
public:
    int ChannelCount() const override { return Channels; }

    void ResetState() noexcept override
    {
        for (auto& channel : channels_)
        {
            channel.Reset();
        }
    }

    void Process(int sampleCount, double* const* channels) noexcept override
    {
        ProcessFrames(0, sampleCount, channels);
    }

    // False when a state value of any channel is infinite or NaN, which no later input can
    // repair; the owner then clears the state with ResetState.
    bool StateFinite() const noexcept
    {
        double sum = 0.0;
        for (const auto& channel : channels_)
        {
            sum += channel.Sum();
        }
        return std::isfinite(sum);
    }

    void Process(int sampleCount, float* const* channels) noexcept override
    {
        ProcessFrames(0, sampleCount, channels);
    }

protected:
    using ChannelStateType = ChannelState<StateType, Design::kMaxSections>;

    // Runs frames begin .. end - 1 of every channel (channel 0 first) through the cascade.
    template <typename Sample>
    void ProcessFrames(int begin, int end, Sample* const* channels) noexcept
    {
        const int sectionCount = this->design_.SectionCount();
        if (sectionCount <= 0 || begin >= end || channels == nullptr)
        {
            return;
        }
        const BiquadCoefficients* sections = this->design_.Sections();
        if constexpr (Channels == 2)
        {
            if (channels[0] != nullptr && channels[1] != nullptr && channels[0] != channels[1])
            {
                ProcessChannelPair(begin, end, channels, sections, sectionCount);
                return;
            }
        }
        for (int c = 0; c < Channels; ++c)
        {
            Sample* samples = channels[c];
            if (samples == nullptr)
            {
                continue;
            }
            ChannelStateType& state = channels_[c];
            double offset = state.denormalOffset;
            for (int i = begin; i < end; ++i)
            {
                offset = -offset;
                double y = state.sections[0].Step(samples[i], sections[0], offset);
                for (int s = 1; s < sectionCount; ++s)
                {
                    y = state.sections[s].Step(y, sections[s]);
                }
                samples[i] = static_cast<Sample>(y);
            }
            state.denormalOffset = offset;
        }
    }

    // Both channels in one pass: their recursions are independent, so the processor overlaps
    // them. Gives the same result as one channel after the other.
    template <typename Sample>
    void ProcessChannelPair(int begin, int end, Sample* const* channels,
                            const BiquadCoefficients* sections, int sectionCount) noexcept
    {
        ChannelStateType& state0 = channels_[0];
        ChannelStateType& state1 = channels_[1];
        Sample* samples0 = channels[0];
        Sample* samples1 = channels[1];
        double offset0 = state0.denormalOffset;
        double offset1 = state1.denormalOffset;
        for (int i = begin; i < end; ++i)
        {
            offset0 = -offset0;
            offset1 = -offset1;
            double y0 = state0.sections[0].Step(samples0[i], sections[0], offset0);
            double y1 = state1.sections[0].Step(samples1[i], sections[0], offset1);
            for (int s = 1; s < sectionCount; ++s)
            {
                y0 = state0.sections[s].Step(y0, sections[s]);
                y1 = state1.sections[s].Step(y1, sections[s]);
            }
            samples0[i] = static_cast<Sample>(y0);
            samples1[i] = static_cast<Sample>(y1);
        }
        state0.denormalOffset = offset0;
        state1.denormalOffset = offset1;
    }

    std::array<ChannelStateType, Channels> channels_{};
};

// A single-section design whose parameter changes ramp on a straight line over 128 samples,
// with a complete redesign at every ramp sample. The first SetParams takes effect at once.
template <typename Design, int Channels, typename StateType>
class SmoothedFilterDesign : public FilterDesign<Design, Channels, StateType>
{
    static_assert(Design::kMaxSections == 1, "smoothing needs a single-section design");
    using Base = FilterDesign<Design, Channels, StateType>;

public:
    static constexpr int kTransitionSamples = 128;

    void Process(int sampleCount, double* const* channels) noexcept override
    {
        ProcessSmoothed(sampleCount, channels);
    }

    void Process(int sampleCount, float* const* channels) noexcept override
    {
        ProcessSmoothed(sampleCount, channels);
    }

    // Ramp samples still to go; -1 before the first SetParams.
    int RemainingTransitionSamples() const { return remainingSamples_; }
    // Parameters the ramp has reached.
    const FilterParams& TransitionParams() const { return transitionParams_; }

    // Per-sample step of every parameter over the rest of the ramp (zero when no ramp runs):
    // the step the next Process takes.
    FilterParams TransitionStep() const noexcept
    {
        FilterParams step{};
        if (remainingSamples_ > 0)
        {
            for (int k = 0; k < Design::kParamCount; ++k)
            {
                step[k] = (this->params_[k] - transitionParams_[k]) / remainingSamples_;
            }
        }
        return step;
    }

    // Moves the ramp on by sampleCount samples exactly as processing them would, without
    // filtering: for an owner that ran those samples through sections of its own, designed
    // from TransitionParams and TransitionStep.
    void AdvanceTransition(int sampleCount) noexcept
    {
        const int rampSamples = std::min(sampleCount, remainingSamples_);
        if (rampSamples <= 0)
        {
            return;
        }
        const FilterParams step = TransitionStep();
        if (Moving(step))
        {
            for (int i = 0; i < rampSamples; ++i)
            {
                TakeStep(step);
            }
        }
        FinishRampSamples(rampSamples);
    }

    // Ends a ramp in progress: the current parameters apply from the next sample on. For an
    // owner whose previous parameters were unusable (nothing sound lies between them and the
    // new ones).
    void FinishTransition() noexcept
    {
        if (remainingSamples_ > 0)
        {
            remainingSamples_ = 0;
            transitionParams_ = this->params_;
        }
    }

protected:
    void ApplyParams(const FilterParams& params) override
    {
        if (remainingSamples_ < 0)
        {
            remainingSamples_ = 0;
            transitionParams_ = params;
        }
        else
        {
            remainingSamples_ = transitionLength_;
        }
        Base::ApplyParams(params);
    }

private:
    template <typename Sample>
    void ProcessSmoothed(int sampleCount, Sample* const* channels) noexcept
    {
        if (sampleCount <= 0 || channels == nullptr)
        {
            return;
        }
        const int rampSamples = std::min(sampleCount, remainingSamples_);
        if (rampSamples > 0)
        {
            Ramp(rampSamples, channels);
        }
        this->ProcessFrames(std::max(rampSamples, 0), sampleCount, channels);
    }

    static bool Moving(const FilterParams& step) noexcept
    {
        bool moving = false;
        for (int k = 0; k < Design::kParamCount; ++k)
        {
            moving = moving || step[k] != 0.0;
        }
        return moving;
    }

    void TakeStep(const FilterParams& step) noexcept
    {
        for (int k = 0; k < Design::kParamCount; ++k)
        {
            transitionParams_[k] += step[k];
        }
    }

    // Counts rampSamples off the ramp; a ramp run to its end stands exactly on the target.
    void FinishRampSamples(int rampSamples) noexcept
    {
        const bool finished = rampSamples == remainingSamples_;
        remainingSamples_ -= rampSamples;
        if (finished)
        {
            transitionParams_ = this->params_;
        }
    }

    // Moves the transition parameters from where they stand towards the target, one equal step
    // per sample, so that they arrive after the remaining count.
    template <typename Sample> void Ramp(int rampSamples, Sample* const* channels) noexcept
    {
        const FilterParams step = TransitionStep();
        const bool moving = Moving(step);
        if (!moving)
        {
            // Parameters set again to what they were (or too close to take a step): every sample
            // of the ramp has the same section, designed once.
            Design::DesignSection(transitionParams_, sectionCache_, transitionSection_);
        }
        for (int i = 0; i < rampSamples; ++i)
        {
            if (moving)
            {
                TakeStep(step);
                Design::DesignSection(transitionParams_, sectionCache_, transitionSection_);
            }
            for (int c = 0; c < Channels; ++c)
            {
                RampSample(c, channels[c], i);
            }
        }
        FinishRampSamples(rampSamples);
    }

    template <typename Sample> void RampSample(int channel, Sample* samples, int index) noexcept
    {
        if (samples == nullptr)
        {
            return;
        }
        auto& state = this->channels_[channel];
        state.denormalOffset = -state.denormalOffset;
        samples[index] = static_cast<Sample>(
            state.sections[0].Step(samples[index], transitionSection_, state.denormalOffset));
    }

    FilterParams transitionParams_{};
    BiquadCoefficients transitionSection_{};
    typename Design::SectionCache sectionCache_{};
    int transitionLength_ = kTransitionSamples;
    int remainingSamples_ = -1;
};

} // namespace Dsp
