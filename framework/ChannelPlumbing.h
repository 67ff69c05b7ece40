#pragma once

#include <memory>
#include <vector>

// The channels between a host and a plug-in, as a host adapter drives them around every block:
// each channel's connected flag and scratch buffer, the host buffers the outputs are converted
// into, and the delay line that keeps a bypassed plug-in's latency. The plug-in's processing
// sees only the two pointer arrays (InputPointers, OutputPointers).
//
// Threads: used under the plug-in lock. Nothing here allocates within ScratchCapacity().
class ChannelPlumbing
{
public:
    // `inputs` and `outputs` channels, each scratch buffer with room for `reservedFrames`.
    ChannelPlumbing(int inputs, int outputs, int reservedFrames);

    int InputCount() const noexcept { return static_cast<int>(inputs_.size()); }
    int OutputCount() const noexcept { return static_cast<int>(outputs_.size()); }
    bool IsInputConnected(int channel) const noexcept;
    bool IsOutputConnected(int channel) const noexcept;
    // Frames every scratch buffer holds without allocating: the reserved frames, or the largest
    // size set so far when that is more.
    int ScratchCapacity() const noexcept { return scratchCapacity_; }
    // The frames of the current scratch buffers: the most any block step takes.
    int Frames() const noexcept { return frames_; }
    bool HasLatencyDelayLine() const noexcept { return delayLine_ != nullptr; }
    // `frames` cut to 0 .. Frames().
    int LimitFrames(int frames) const noexcept;

    // Resizes and zeroes every scratch buffer (negative gives 0). Within ScratchCapacity()
    // this allocates nothing; beyond it the buffers grow, and every channel pointer follows its
    // buffer.
    void ResizeScratch(int frames);
    // Set the connected flag of the existing channels first .. first + count - 1; a channel
    // that becomes unconnected reads or writes its own scratch buffer.
    void ConnectInputs(int first, int count, bool connected) noexcept;
    void ConnectOutputs(int first, int count, bool connected) noexcept;
    // Converts `frames` floats of the next entry of `data` into each connected input channel
    // of the range; entries are consumed only by connected channels, and a null entry reads as
    // silence. Frames beyond Frames() are not taken.
    void TakeInputs(int first, int count, float** data, int frames) noexcept;
    // Remembers the next entry of `data` as the host destination of each connected output
    // channel of the range.
    void TakeOutputs(int first, int count, float** data) noexcept;
    // Zeroes the first `frames` samples of every scratch buffer: what a slice of that many
    // frames reads from the channels the host leaves unconnected.
    void ClearChannelBuffers(int frames) noexcept;
    // Converts the first `frames` samples of every connected output into its host destination.
    void ConvertOutputs(int frames) noexcept;
    // The bypassed plug-in's output: the inputs delayed by the latency where a delay line holds
    // one, otherwise copied through; outputs beyond the inputs are zeroed.
    void PassThrough(int frames) noexcept;
    // Creates the latency delay line (latency x inputs samples, zeroed); SetLatency resizes and
    // zeroes an existing one.
    void CreateLatencyDelayLine(int latency);
    void SetLatency(int latency);

    double** InputPointers() noexcept { return inputPointers_.data(); }
    double** OutputPointers() noexcept { return outputPointers_.data(); }

private:
    struct InputChannel
    {
        bool connected = false;
        int slot = 0;
        std::vector<double> scratch;
    };
    struct OutputChannel
    {
        bool connected = false;
        int slot = 0;
        float* destination = nullptr;
        std::vector<double> scratch;
    };
    struct LatencyDelayLine
    {
        std::vector<double> ring;
        int writeFrame = 0;
        int inputs = 0;
        int latency = 0;
    };

    void CopyThrough(int frames) noexcept;
    void DelayThrough(int frames) noexcept;

    int scratchCapacity_ = 0;
    int frames_ = 0;
    std::unique_ptr<LatencyDelayLine> delayLine_;
    std::vector<double*> inputPointers_;
    std::vector<double*> outputPointers_;
    std::vector<InputChannel> inputs_;
    std::vector<OutputChannel> outputs_;
};

// Copies `frames` samples from `in` to `out`, or zeroes `out` when `in` is null; nothing when
// `out` is null.
void CopyOrZero(const double* in, double* out, int frames) noexcept;
