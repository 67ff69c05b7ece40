/*
 * Tests how the headless adapter moves host float buffers into the double buffers that
 * ProcessBlock sees. The tests cover which channels count as connected, how input entries are
 * handed out, what happens when the block size changes, cutting frames to the block size, bypass
 * with and without a latency delay, and the default ProcessBlock. ProbePlug adds 1000 to every
 * sample, so each output tells which input reached it: 1000 means a zeroed buffer, and 1000 plus a
 * ramp value means that ramp's frame.
 */
#include "framework/IPlugBase.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/framework/TestPlug.h"

namespace
{

// Each sample is start plus its frame index, so an output value identifies the input frame that
// produced it.
std::vector<float> Ramp(int frames, float start)
{
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        samples[static_cast<std::size_t>(i)] = start + static_cast<float>(i);
    }
    return samples;
}

// Records the buffers ProcessBlock receives, and adds 1000 to every sample it copies.
class ProbePlug : public TestPlug
{
public:
    using TestPlug::TestPlug;
    // Writes both channels even when the host connected only one, which relies on the adapter
    // always supplying two valid buffer pairs.
    void ProcessBlock(double** inputs, double** outputs, int frames) noexcept override
    {
        lastFrames = frames;
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < frames; ++i)
            {
                outputs[c][i] = inputs[c][i] + 1000.0;
            }
        }
    }
    // Starts at -1 so a test can tell that ProcessBlock never ran.
    int lastFrames = -1;
};

TEST(ChannelPlumbing, HeadlessAdapterStartsConnectedWithBlockSize1024)
{
    TestPlug plug(0);
    EXPECT_EQ(plug.BlockSize(), 1024);
    EXPECT_TRUE(plug.Channels().IsInputConnected(0));
    EXPECT_TRUE(plug.Channels().IsInputConnected(1));
    EXPECT_TRUE(plug.Channels().IsOutputConnected(1));
    EXPECT_TRUE(plug.Channels().HasLatencyDelayLine());
    EXPECT_EQ(plug.HostId(), kHostUnknown);
}

// With one input and one output, channel 1 stays unconnected and the block size follows the 64
// frames rendered. The output is input plus 1000, so ramp value 1 at frame 0 gives 1001.
TEST(ChannelPlumbing, MonoBlockProcessesSecondChannelFromSilence)
{
    ProbePlug plug(0);
    std::vector<float> in = Ramp(64, 1.0f);
    std::vector<float> out(64, -1.0f);
    float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    plug.RenderBlock(inputs, 1, outputs, 1, 64, false);
    EXPECT_EQ(plug.BlockSize(), 64);
    EXPECT_EQ(plug.lastFrames, 64);
    EXPECT_TRUE(plug.Channels().IsInputConnected(0));
    EXPECT_FALSE(plug.Channels().IsInputConnected(1));
    EXPECT_FALSE(plug.Channels().IsOutputConnected(1));
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(out[i], 1001.0f + i);
    }
}

// Inputs 0 and 1 are connected and then input 0 is disconnected, so the single entry passed to
// TakeInputs goes to channel 1. Channel 0 reads its cleared scratch buffer and outputs 1000.
// Channel 1 outputs 10 + i + 1000.
TEST(ChannelPlumbing, InputEntriesAreConsumedOnlyByConnectedChannels)
{
    ProbePlug plug(0);
    plug.SetHostBlockSize(4);
    std::vector<float> first = Ramp(4, 10.0f);
    std::vector<float> outLeft(4, 0.0f);
    std::vector<float> outRight(4, 0.0f);
    float* inputs[] = {first.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    plug.HostChannels().ClearChannelBuffers(4);
    plug.HostChannels().ConnectInputs(0, 2, true);
    plug.HostChannels().ConnectInputs(0, 1, false);
    plug.HostChannels().TakeInputs(0, 2, inputs, 4);
    plug.HostChannels().ConnectOutputs(0, 2, true);
    plug.HostChannels().TakeOutputs(0, 2, outputs);
    plug.RunBlock(4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(outLeft[i], 1000.0f) << "channel 0 runs on its cleared scratch buffer";
        EXPECT_EQ(outRight[i], 1010.0f + i) << "channel 1 took the first entry";
    }
}

// Setting the same size a second time keeps the taken pointers, so frame 7 (value 8) comes out as
// 1008. Changing to 16 replaces the buffers, and only the output is taken again. The input channel
// therefore reads zeros, giving 1000.
TEST(ChannelPlumbing, SameBlockSizeLeavesBuffersAlone)
{
    ProbePlug plug(0);
    plug.SetHostBlockSize(8);
    std::vector<float> in = Ramp(8, 1.0f);
    std::vector<float> out(8, 0.0f);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data()};
    plug.HostChannels().TakeInputs(0, 2, inputs, 8);
    plug.HostChannels().TakeOutputs(0, 1, outputs);
    plug.SetHostBlockSize(8);
    plug.RunBlock(8);
    EXPECT_EQ(out[7], 1008.0f);

    plug.SetHostBlockSize(16); // new buffers, zeroed, pointers follow them
    plug.HostChannels().TakeOutputs(0, 1, outputs);
    plug.RunBlock(8);
    EXPECT_EQ(out[7], 1000.0f);
}

// RunBlock is asked for 64 frames, but ProcessBlock gets only the block size of 16. Frame 15
// becomes 1015, and frame 16 keeps its -1.
TEST(ChannelPlumbing, FramesBeyondTheBlockSizeAreNotTouched)
{
    ProbePlug plug(0);
    plug.SetHostBlockSize(16);
    std::vector<float> in = Ramp(64, 0.0f);
    std::vector<float> out(64, -1.0f);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    plug.HostChannels().TakeInputs(0, 2, inputs, 64);
    plug.HostChannels().TakeOutputs(0, 1, outputs);
    plug.RunBlock(64);
    EXPECT_EQ(plug.lastFrames, 16);
    EXPECT_EQ(out[15], 1015.0f);
    EXPECT_EQ(out[16], -1.0f);
}

// With one input and two outputs in bypass, output 0 copies the input and output 1 is zero-filled.
TEST(ChannelPlumbing, BypassCopiesInputsAndZeroesExtraOutputs)
{
    TestPlug plug(0, "1-2");
    std::vector<float> in = Ramp(32, 1.0f);
    std::vector<float> left(32, -1.0f);
    std::vector<float> right(32, -1.0f);
    float* inputs[] = {in.data()};
    float* outputs[] = {left.data(), right.data()};
    plug.RenderBlock(inputs, 1, outputs, 2, 32, true);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(left[i], in[i]);
        EXPECT_EQ(right[i], 0.0f);
    }
}

// With a latency of 3, the first three outputs are zero and each later output i holds input i - 3,
// across block boundaries. Left inputs run 1 to 15, so output i is i - 2; right inputs start at
// 101, so output i is i + 98.
TEST(ChannelPlumbing, BypassWithLatencyDelaysEveryInputAcrossBlocks)
{
    TestPlug plug(0, "2-2", 0, 3);
    std::vector<float> collectedLeft;
    std::vector<float> collectedRight;
    for (int block = 0; block < 3; ++block)
    {
        std::vector<float> left = Ramp(5, 1.0f + 5.0f * block);
        std::vector<float> right = Ramp(5, 101.0f + 5.0f * block);
        std::vector<float> outLeft(5);
        std::vector<float> outRight(5);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        plug.RenderBlock(inputs, 2, outputs, 2, 5, true);
        collectedLeft.insert(collectedLeft.end(), outLeft.begin(), outLeft.end());
        collectedRight.insert(collectedRight.end(), outRight.begin(), outRight.end());
    }
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ(collectedLeft[i], i < 3 ? 0.0f : static_cast<float>(i - 2)) << i;
        EXPECT_EQ(collectedRight[i], i < 3 ? 0.0f : static_cast<float>(i + 98)) << i;
    }
}

// After SetLatencySamples(1), the second block starts from an empty one-sample delay rather than
// from the two samples held back from the first block, so it yields 0, 1, 2, 3. A latency of 0
// then passes the input through unchanged.
TEST(ChannelPlumbing, SetLatencySamplesResetsTheDelayLine)
{
    TestPlug plug(0, "1-1", 0, 2);
    std::vector<float> in = Ramp(4, 1.0f);
    std::vector<float> out(4);
    float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    plug.RenderBlock(inputs, 1, outputs, 1, 4, true);
    plug.SetLatencySamples(1);
    EXPECT_EQ(plug.Latency(), 1);
    plug.RenderBlock(inputs, 1, outputs, 1, 4, true);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    plug.SetLatencySamples(0);
    plug.RenderBlock(inputs, 1, outputs, 1, 4, true);
    EXPECT_EQ(out, in);
}

// Without a ProcessBlock override, the first output copies the mono input and the extra output is
// zeroed.
TEST(ChannelPlumbing, DefaultProcessBlockCopiesAndZeroes)
{
    IPlugHeadless plug({}, {.channelIOs = "1-2",
                            .presetCount = 0,
                            .effectName = "e",
                            .makerName = "m",
                            .version = 1,
                            .savesChunks = false});
    std::vector<float> in = Ramp(8, 3.0f);
    std::vector<float> left(8, -1.0f);
    std::vector<float> right(8, -1.0f);
    float* inputs[] = {in.data()};
    float* outputs[] = {left.data(), right.data()};
    plug.RenderBlock(inputs, 1, outputs, 2, 8, false);
    EXPECT_EQ(left, in);
    EXPECT_EQ(right, std::vector<float>(8, 0.0f));
}

// Both a null array and an array of null entries still reach ProcessBlock with the full 16 frames.
TEST(ChannelPlumbing, NullHostBuffersAreSafe)
{
    ProbePlug plug(0);
    plug.RenderBlock(nullptr, 2, nullptr, 2, 16, false);
    float* nullEntries[] = {nullptr, nullptr};
    plug.RenderBlock(nullEntries, 2, nullEntries, 2, 16, false);
    EXPECT_EQ(plug.lastFrames, 16);
}

} // namespace
