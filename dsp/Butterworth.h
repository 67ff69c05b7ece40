#pragma once

// Butterworth designs: a maximally flat analog low-pass prototype of order n, mapped to the
// digital domain.

#include "dsp/Cascade.h"
#include "dsp/Params.h"
#include "dsp/PoleZero.h"

#include <cmath>
#include <vector>

namespace Dsp
{

// Maps an analog low-pass prototype to a digital band-pass between two band edges. Each analog
// root becomes two digital roots; the zero at infinity becomes the pair (-1, +1).
class BandPassTransform
{
public:
    // centerFreq and widthFreq are divided by the sample rate. The edges are kept inside
    // (0, pi) by 1e-8 radians.
    template <int AnalogPoles, int DigitalPoles>
    BandPassTransform(double centerFreq, double widthFreq,
                      const PoleZeroLayout<AnalogPoles>& analog,
                      PoleZeroLayout<DigitalPoles>& digital)
    {
        digital.Clear();
        const double pi = 3.141592653589793238462643383279502884;
        const double widthOmega = 2.0 * pi * widthFreq;
        lowerOmega_ = 2.0 * pi * centerFreq - widthOmega / 2.0;
        upperOmega_ = lowerOmega_ + widthOmega;
        if (lowerOmega_ < 1e-8)
        {
            lowerOmega_ = 1e-8;
        }
        if (upperOmega_ > pi - 1e-8)
        {
            upperOmega_ = pi - 1e-8;
        }
        a_ = std::cos((upperOmega_ + lowerOmega_) * 0.5) /
             std::cos((upperOmega_ - lowerOmega_) * 0.5);
        b_ = 1.0 / std::tan((upperOmega_ - lowerOmega_) * 0.5);
        a2_ = a_ * a_;
        b2_ = b_ * b_;
        ab_ = a_ * b_;
        ab2_ = 2.0 * ab_;

        for (int i = 0; i < analog.SectionCount(); ++i)
        {
            const PoleZeroSection& section = analog.Section(i);
            const RootPair poles = Transform(section.poles[0]);
            const RootPair zeros = Transform(section.zeros[0]);
            if (section.IsSinglePole())
            {
                digital.AddPoleZeroPair(poles.first, poles.second, zeros.first, zeros.second);
            }
            else
            {
                digital.AddConjugatePairs(poles.first, zeros.first);
                digital.AddConjugatePairs(poles.second, zeros.second);
            }
        }
        const double analogW = analog.normalW;
        digital.normalW = 2.0 * std::atan(std::sqrt(std::tan((upperOmega_ + analogW) * 0.5) *
                                                    std::tan((lowerOmega_ + analogW) * 0.5)));
        digital.normalGain = analog.normalGain;
    }

private:
    struct RootPair
    {
        Complex first;
        Complex second;
    };

    RootPair Transform(Complex c) const
    {
        if (IsInfinityRoot(c))
        {
            return {Complex(-1.0, 0.0), Complex(1.0, 0.0)};
        }
        const double k = b2_ * (a2_ - 1.0);
        c = (1.0 + c) / (1.0 - c);
        const Complex v =
            std::sqrt(4.0 * (k + 1.0) * c * c + 8.0 * (k - 1.0) * c + 4.0 * (k + 1.0));
        const Complex d = 2.0 * (b_ - 1.0) * c + 2.0 * (1.0 + b_);
        return {(ab2_ * c + ab2_ - v) / d, (ab2_ * c + ab2_ + v) / d};
    }

    double lowerOmega_ = 0.0;
    double upperOmega_ = 0.0;
    double a_ = 0.0;
    double b_ = 0.0;
    double a2_ = 0.0;
    double b2_ = 0.0;
    double ab_ = 0.0;
    double ab2_ = 0.0;
};

namespace Butterworth
{

// Analog Butterworth low-pass prototype with poles on the unit circle and all zeros at
// infinity, unity gain at 0 rad/s. Recomputed only when the order changes.
template <int MaxOrder> class AnalogLowPass
{
public:
    void Design(int order)
    {
        if (order == cachedOrder_)
        {
            return;
        }
        cachedOrder_ = order;
        layout_.Clear();
        const double pi = 3.141592653589793238462643383279502884;
        for (int i = 0; i < order / 2; ++i)
        {
            const double theta = pi / 2.0 + (2 * i + 1) * pi / (2.0 * order);
            layout_.AddConjugatePairs(Complex(std::cos(theta), std::sin(theta)), InfinityRoot());
        }
        if (order % 2 == 1)
        {
            layout_.AddSinglePole(Complex(-1.0, 0.0), InfinityRoot());
        }
        layout_.normalW = 0.0;
        layout_.normalGain = 1.0;
    }

    int CachedOrder() const { return cachedOrder_; }
    const PoleZeroLayout<MaxOrder>& Layout() const { return layout_; }

private:
    int cachedOrder_ = -1;
    PoleZeroLayout<MaxOrder> layout_;
};

namespace Design
{

// Band-pass of order 2n around a centre frequency with a width in Hz, n sections normalised
// to unity gain at the band centre. Parameters: sample rate (Hz), order n (1 .. MaxOrder),
// centre frequency (Hz), bandwidth (Hz).
template <int MaxOrder> class BandPass
{
public:
    static constexpr int kDesignKind = 1;
    static constexpr const char* kDesignName = "Butterworth Band Pass";
    static constexpr int kParamCount = 4;
    static constexpr int kMaxSections = MaxOrder;

    static constexpr int kPositionSampleRate = 0;
    static constexpr int kPositionOrder = 1;
    static constexpr int kPositionCenterFrequency = 2;
    static constexpr int kPositionBandwidth = 3;

    static ParamInfo ParamInfoAt(int position)
    {
        switch (position)
        {
        case kPositionSampleRate:
            return MakeParamInfo(kParamSampleRate);
        case kPositionOrder:
            return MakeOrderInfo(MaxOrder);
        case kPositionCenterFrequency:
            return MakeCenterFrequencyInfo();
        default:
            return MakeParamInfo(kParamBandwidthHz);
        }
    }

    void Apply(const FilterParams& params)
    {
        const double sampleRateHz = params[kPositionSampleRate];
        prototype_.Design(OrderFromParam(params[kPositionOrder], MaxOrder));
        BandPassTransform(params[kPositionCenterFrequency] / sampleRateHz,
                          params[kPositionBandwidth] / sampleRateHz, prototype_.Layout(), digital_);
        cascade_.Realise(digital_);
    }

    int SectionCount() const { return cascade_.SectionCount(); }
    const BiquadCoefficients* Sections() const { return cascade_.Sections(); }
    const SectionCascade<MaxOrder>& Cascade() const { return cascade_; }
    const PoleZeroLayout<2 * MaxOrder>& DigitalLayout() const { return digital_; }
    const AnalogLowPass<MaxOrder>& Prototype() const { return prototype_; }

    std::vector<PoleZeroSection> PoleZeroSections() const { return CopySections(digital_); }
    Complex Response(double normalisedFreq) const { return cascade_.Response(normalisedFreq); }

private:
    AnalogLowPass<MaxOrder> prototype_;
    PoleZeroLayout<2 * MaxOrder> digital_;
    SectionCascade<MaxOrder> cascade_;
};

} // namespace Design
} // namespace Butterworth
} // namespace Dsp
