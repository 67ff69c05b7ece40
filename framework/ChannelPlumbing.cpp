/*
 * Implements the channel plumbing a host adapter drives around each block. The constructor
 * reserves scratch room, and ResizeScratch sizes the buffers and points each channel pointer at
 * its own scratch. TakeInputs converts host floats into connected inputs and TakeOutputs records
 * host destinations. Processing or PassThrough then fills the output scratch, and ConvertOutputs
 * writes it back as floats. Unconnected channels keep pointing at their scratch buffers, which
 * ClearChannelBuffers zeroes; the block steps cut their frames to Frames() so they stay inside the
 * buffers.
 */
#include "framework/ChannelPlumbing.h"

#include <algorithm>
#include <cstring>

namespace
{

// The end of the range first .. first + count - 1 cut to `total`, without overflow.
int RangeEnd(int first, int count, int total)
{
    // A negative count counts as 0, and the sum runs in long long so a first near INT_MAX cannot
    // wrap; e.g. first 2, count 5, total 4 gives 4.
    const long long end = static_cast<long long>(first) + std::max(count, 0);
    return static_cast<int>(std::min<long long>(end, total));
}

} // namespace

void CopyOrZero(const double* in, double* out, int frames) noexcept
{
    if (out == nullptr || frames <= 0)
    {
        return;
    }
    if (in == nullptr)
    {
        std::fill(out, out + frames, 0.0);
    }
    else if (in != out)
    {
        // memmove rather than memcpy, so overlapping ranges copy correctly; in == out is skipped
        // because out already holds the samples.
        std::memmove(out, in, static_cast<std::size_t>(frames) * sizeof(double));
    }
}

ChannelPlumbing::ChannelPlumbing(int inputs, int outputs, int reservedFrames)
    : scratchCapacity_(std::max(reservedFrames, 0))
{
    // Negative counts make no channels.
    inputs = std::max(inputs, 0);
    outputs = std::max(outputs, 0);
    // The pointer arrays hold null until ResizeScratch points each entry at its channel's buffer.
    inputPointers_.assign(static_cast<std::size_t>(inputs), nullptr);
    outputPointers_.assign(static_cast<std::size_t>(outputs), nullptr);
    inputs_.resize(static_cast<std::size_t>(inputs));
    outputs_.resize(static_cast<std::size_t>(outputs));
    // The scratch buffers get their room here, once, so that a host that changes its block
    // size on the audio thread never makes them allocate.
    const auto reserved = static_cast<std::size_t>(scratchCapacity_);
    for (int c = 0; c < inputs; ++c)
    {
        // Each channel's slot is its own index: the entry of the pointer array it owns.
        inputs_[static_cast<std::size_t>(c)].slot = c;
        inputs_[static_cast<std::size_t>(c)].scratch.reserve(reserved);
    }
    for (int c = 0; c < outputs; ++c)
    {
        outputs_[static_cast<std::size_t>(c)].slot = c;
        outputs_[static_cast<std::size_t>(c)].scratch.reserve(reserved);
    }
}

bool ChannelPlumbing::IsInputConnected(int channel) const noexcept
{
    return channel >= 0 && channel < InputCount() &&
           inputs_[static_cast<std::size_t>(channel)].connected;
}

bool ChannelPlumbing::IsOutputConnected(int channel) const noexcept
{
    return channel >= 0 && channel < OutputCount() &&
           outputs_[static_cast<std::size_t>(channel)].connected;
}

void ChannelPlumbing::ResizeScratch(int frames)
{
    frames = std::max(frames, 0);
    const auto size = static_cast<std::size_t>(frames);
    // Within the reserved room assign only moves the end of each buffer; beyond it the buffers
    // are reallocated, and every channel pointer follows its buffer.
    scratchCapacity_ = std::max(scratchCapacity_, frames);
    for (InputChannel& channel : inputs_)
    {
        // assign also zeroes, so resizing discards any samples held. Every pointer, connected or
        // not, is reset to its own scratch until TakeInputs or TakeOutputs runs.
        channel.scratch.assign(size, 0.0);
        inputPointers_[static_cast<std::size_t>(channel.slot)] = channel.scratch.data();
    }
    for (OutputChannel& channel : outputs_)
    {
        channel.scratch.assign(size, 0.0);
        outputPointers_[static_cast<std::size_t>(channel.slot)] = channel.scratch.data();
    }
    frames_ = frames;
}

void ChannelPlumbing::ConnectInputs(int first, int count, bool connected) noexcept
{
    const int end = RangeEnd(first, count, InputCount());
    // The loop starts at first cut to 0, so a negative first reaches only the channels 0 .. first
    // + count - 1.
    for (int c = std::max(first, 0); c < end; ++c)
    {
        InputChannel& channel = inputs_[static_cast<std::size_t>(c)];
        channel.connected = connected;
        // Connecting changes no pointer; a newly connected input keeps pointing at its scratch
        // until TakeInputs fills it.
        if (!connected)
        {
            inputPointers_[static_cast<std::size_t>(channel.slot)] = channel.scratch.data();
        }
    }
}

void ChannelPlumbing::ConnectOutputs(int first, int count, bool connected) noexcept
{
    const int end = RangeEnd(first, count, OutputCount());
    for (int c = std::max(first, 0); c < end; ++c)
    {
        OutputChannel& channel = outputs_[static_cast<std::size_t>(c)];
        channel.connected = connected;
        if (!connected)
        {
            outputPointers_[static_cast<std::size_t>(channel.slot)] = channel.scratch.data();
            // An unconnected output forgets its destination, so ConvertOutputs skips it.
            channel.destination = nullptr;
        }
    }
}

int ChannelPlumbing::LimitFrames(int frames) const noexcept
{
    return std::clamp(frames, 0, frames_);
}

void ChannelPlumbing::TakeInputs(int first, int count, float** data, int frames) noexcept
{
    frames = LimitFrames(frames);
    const int end = RangeEnd(first, count, InputCount());
    // entry counts connected channels only; e.g. over the range 0..2 with channel 1 unconnected,
    // channel 0 reads data[0] and channel 2 reads data[1].
    int entry = 0;
    for (int c = std::max(first, 0); c < end; ++c)
    {
        InputChannel& channel = inputs_[static_cast<std::size_t>(c)];
        if (!channel.connected)
        {
            continue;
        }
        // A null data array or a null entry fills the channel with zeros for the limited frames.
        const float* source = data != nullptr ? data[entry] : nullptr;
        ++entry;
        double* scratch = channel.scratch.data();
        for (int i = 0; i < frames; ++i)
        {
            scratch[i] = source != nullptr ? static_cast<double>(source[i]) : 0.0;
        }
        inputPointers_[static_cast<std::size_t>(channel.slot)] = scratch;
    }
}

void ChannelPlumbing::TakeOutputs(int first, int count, float** data) noexcept
{
    const int end = RangeEnd(first, count, OutputCount());
    int entry = 0;
    for (int c = std::max(first, 0); c < end; ++c)
    {
        OutputChannel& channel = outputs_[static_cast<std::size_t>(c)];
        if (!channel.connected)
        {
            continue;
        }
        outputPointers_[static_cast<std::size_t>(channel.slot)] = channel.scratch.data();
        // With a null data array the destination stays null and ConvertOutputs skips the channel.
        channel.destination = data != nullptr ? data[entry] : nullptr;
        ++entry;
    }
}

void ChannelPlumbing::ClearChannelBuffers(int frames) noexcept
{
    const auto clear = [frames](std::vector<double>& scratch)
    {
        // The count is capped at each buffer's size, so a frames value above Frames() writes no
        // further than the buffer.
        const auto count = std::min(static_cast<std::size_t>(std::max(frames, 0)), scratch.size());
        std::fill_n(scratch.begin(), count, 0.0);
    };
    for (InputChannel& channel : inputs_)
    {
        clear(channel.scratch);
    }
    for (OutputChannel& channel : outputs_)
    {
        clear(channel.scratch);
    }
}

void ChannelPlumbing::ConvertOutputs(int frames) noexcept
{
    frames = LimitFrames(frames);
    for (OutputChannel& channel : outputs_)
    {
        if (!channel.connected || channel.destination == nullptr)
        {
            continue;
        }
        // Reads through the pointer array, which TakeOutputs aimed at the channel's scratch.
        const double* scratch = outputPointers_[static_cast<std::size_t>(channel.slot)];
        for (int i = 0; i < frames; ++i)
        {
            channel.destination[i] = static_cast<float>(scratch[i]);
        }
    }
}

void ChannelPlumbing::PassThrough(int frames) noexcept
{
    frames = LimitFrames(frames);
    // A latency of 0 takes the copy path, which also keeps the modulo in DelayThrough from
    // dividing by zero.
    if (delayLine_ != nullptr && delayLine_->latency > 0)
    {
        DelayThrough(frames);
    }
    else
    {
        CopyThrough(frames);
    }
}

void ChannelPlumbing::CopyThrough(int frames) noexcept
{
    for (int c = 0; c < OutputCount(); ++c)
    {
        // Outputs without a matching input are zeroed.
        const double* in = c < InputCount() ? inputPointers_[static_cast<std::size_t>(c)] : nullptr;
        CopyOrZero(in, outputPointers_[static_cast<std::size_t>(c)], frames);
    }
}

void ChannelPlumbing::DelayThrough(int frames) noexcept
{
    LatencyDelayLine& line = *delayLine_;
    // Only channels present both in the ring and in the plumbing are delayed.
    const int channels = std::min(line.inputs, InputCount());
    for (int i = 0; i < frames; ++i)
    {
        // The ring holds latency frames of line.inputs samples each; the frame at writeFrame is
        // the oldest, written latency frames ago.
        double* slot = line.ring.data() + static_cast<std::size_t>(line.writeFrame) *
                                              static_cast<std::size_t>(line.inputs);
        for (int c = 0; c < channels; ++c)
        {
            // The delayed sample is read before the slot is overwritten; with latency 3 a sample
            // taken in at frame 0 comes out at frame 3.
            const double delayed = slot[c];
            slot[c] = inputPointers_[static_cast<std::size_t>(c)][i];
            if (c < OutputCount())
            {
                outputPointers_[static_cast<std::size_t>(c)][i] = delayed;
            }
        }
        line.writeFrame = (line.writeFrame + 1) % line.latency;
    }
    // Outputs beyond the delayed channels are silent.
    for (int c = channels; c < OutputCount(); ++c)
    {
        CopyOrZero(nullptr, outputPointers_[static_cast<std::size_t>(c)], frames);
    }
}

void ChannelPlumbing::CreateLatencyDelayLine(int latency)
{
    // Replaces any existing line; its channel count is fixed at creation to the current inputs.
    delayLine_ = std::make_unique<LatencyDelayLine>();
    delayLine_->inputs = InputCount();
    SetLatency(latency);
}

void ChannelPlumbing::SetLatency(int latency)
{
    if (delayLine_ == nullptr)
    {
        return;
    }
    delayLine_->latency = std::max(latency, 0);
    // Resizing zeroes the history, so after a latency change the output starts with latency frames
    // of silence.
    delayLine_->ring.assign(static_cast<std::size_t>(delayLine_->latency) *
                                static_cast<std::size_t>(delayLine_->inputs),
                            0.0);
    delayLine_->writeFrame = 0;
}
