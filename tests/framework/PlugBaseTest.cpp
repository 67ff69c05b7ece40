/*
 * Exercises IPlugBase through TestPlug and IPlugHeadless: the identity it records, transport
 * defaults, channel strings, host identification and trace lines, saving and restoring parameter
 * state, presets, parameter changes from the editor and from the host, the editor seam's call
 * order, and the plugin lock. Judging by the values the tests expect, TestPlug parameters map
 * normalised 0 to 1 linearly onto -15 to 15 dB, so 0.75 becomes 7.5 and 0.25 becomes -7.5. Each
 * test that restores state checks plug.changes, which lists the parameter index and source of
 * every announced change.
 */
#include "framework/IPlugBase.h"

#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/IPlugTrace.h"
#include "tests/framework/TestPlug.h"

namespace
{

using Source = ParameterChangeSource;
using Event = IPlugHeadless::HostEvent;

TEST(PlugBase, ConstructionRecordsIdentity)
{
    // Param accepts only indices from 0 up to the count minus 1: index 3 of three parameters and
    // index -1 both return nullptr.
    TestPlug plug(3);
    EXPECT_STREQ(plug.EffectName(), "TestEffect");
    EXPECT_STREQ(plug.ProductName(), "");
    EXPECT_STREQ(plug.MakerName(), "TestMaker");
    EXPECT_EQ(plug.UniqueId(), 0x54734678);
    EXPECT_EQ(plug.Version(), 0x10205);
    EXPECT_EQ(plug.ApiKind(), kApiHeadless);
    EXPECT_EQ(plug.ParameterCount(), 3);
    EXPECT_EQ(plug.Param(3), nullptr);
    EXPECT_EQ(plug.Param(-1), nullptr);
    EXPECT_DOUBLE_EQ(plug.SampleRate(), 44100.0);
    ASSERT_EQ(plug.PresetCount(), 1);
    EXPECT_STREQ(plug.Preset(0)->name, "empty");
    EXPECT_FALSE(plug.Preset(0)->initialised);
}

// An adapter whose host reports no transport answers with the framework's defaults, the same
// through every query.
TEST(PlugBase, TransportWithoutHostTransport)
{
    TestPlug plug(1);
    EXPECT_EQ(plug.HostSamplePosition(), 0);
    EXPECT_EQ(plug.HostTempo(), 120.0);
    int numerator = 0;
    int denominator = 0;
    plug.HostTimeSignature(&numerator, &denominator);
    EXPECT_EQ(numerator, 4);
    EXPECT_EQ(denominator, 4);
    // Null output pointers are accepted and simply receive nothing.
    plug.HostTimeSignature(nullptr, nullptr);
    // The fields are prefilled with non-default values, so the checks show HostTimeInfo overwrites
    // every field it reports, including setting playing back to false.
    TimeInfo info;
    info.playing = true;
    info.samplePosition = 99.0;
    plug.HostTimeInfo(&info);
    EXPECT_EQ(info.tempo, 120.0);
    EXPECT_EQ(info.samplePosition, 0.0);
    EXPECT_EQ(info.meterNumerator, 4);
    EXPECT_EQ(info.meterDenominator, 4);
    EXPECT_FALSE(info.playing);
    plug.HostTimeInfo(nullptr);
}

TEST(PlugBase, PackFourCCIsBigEndian)
{
    // The first character lands in the top byte, so "QvMx" packs to 0x51764D78.
    EXPECT_EQ(PackFourCC("KsRn"), ('K' << 24) | ('s' << 16) | ('R' << 8) | 'n');
    EXPECT_EQ(PackFourCC("QvMx"), 0x51764D78);
}

TEST(PlugBase, ChannelStringsAreParsed)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<int, int>> pairs;
        int inputs;
        int outputs;
    };
    // Per the expected pairs: a lone number gives that many inputs and no outputs, an empty string
    // or an unparsable token gives a 0-0 pair, and counts above kMaxChannels are clamped.
    // InputCount and OutputCount are the largest values across the pairs, so "0-2 1-1" gives 1 and
    // 2.
    const Case cases[] = {
        {"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2},
        {"2-2", {{2, 2}}, 2, 2},
        {"0-2 1-1", {{0, 2}, {1, 1}}, 1, 2},
        {"1", {{1, 0}}, 1, 0},
        {"", {{0, 0}}, 0, 0},
        {"1-1 x", {{1, 1}, {0, 0}}, 1, 1},
        {"99999-1", {{IPlugBase::kMaxChannels, 1}}, IPlugBase::kMaxChannels, 1},
    };
    for (const Case& c : cases)
    {
        TestPlug plug(0, c.text);
        ASSERT_EQ(plug.ChannelIOCount(), static_cast<int>(c.pairs.size())) << c.text;
        for (int i = 0; i < plug.ChannelIOCount(); ++i)
        {
            EXPECT_EQ(plug.ChannelIOAt(i).inputs, c.pairs[i].first) << c.text;
            EXPECT_EQ(plug.ChannelIOAt(i).outputs, c.pairs[i].second) << c.text;
        }
        EXPECT_EQ(plug.InputCount(), c.inputs) << c.text;
        EXPECT_EQ(plug.OutputCount(), c.outputs) << c.text;
    }
}

TEST(PlugBase, HostTableIdentifiesHosts)
{
    struct Case
    {
        const char* name;
        int identifier;
    };
    // A name matching several rows takes the first row in table order, so "Nuendo Cubase edition"
    // gets Cubase's 3. Names that match nothing, including the empty string, give 0.
    const Case cases[] = {
        {"Cubase", 3},
        {"REAPER", 1},
        {"Nuendo", 4},
        {"Cakewalk by BandLab", 5},
        {"Samplitude", 8},
        {"Fruity Loops", 7},
        {"Ableton Live", 9},
        {"Melodyne", 12},
        {"VstManLib", 13},
        {"AULab", 14},
        {"GarageBand", 22},
        {"Forte", 15},
        {"Chainer", 16},
        {"Adobe Audition", 17},
        {"Orion", 18},
        {"SAWStudio", 20},
        {"Logic Pro", 21},
        {"Digital Performer", 23},
        {"AudioMulch", 25},
        {"PreSonus Studio One", 26},
        {"VST3PluginTestHost", 27},
        {"ProTools", 2},
        {"Ardour", 28},
        {"OpenMPT", 30},
        {"Renoise", 29},
        {"Standalone", 24},
        {"WaveLab", 31},
        {"Nuendo Cubase edition", 3}, // rows are tested in table order
        {"Some Host", 0},
        {"", 0},
    };
    for (const Case& c : cases)
    {
        TestPlug plug(0);
        plug.SetHost(c.name, 0x10000);
        EXPECT_EQ(plug.HostId(), c.identifier) << c.name;
        EXPECT_EQ(plug.HostVersion(), 0x10000);
    }
    TestPlug plug(0);
    // A null name is accepted and leaves the host unknown.
    plug.SetHost(nullptr, 0);
    EXPECT_EQ(plug.HostId(), kHostUnknown);
}

TEST(PlugBase, HostNamesBeyondTheBufferAreCut)
{
    TestPlug plug(0);
    // The name is cut to kLongNameCapacity - 1 characters before matching. A leading "protools"
    // survives the cut and is still recognised, even in lower case, while one starting at
    // character 300 is cut off.
    const std::string early = "protools" + std::string(400, 'x');
    plug.SetHost(early.c_str(), 0);
    EXPECT_EQ(plug.HostId(), kHostProTools);
    EXPECT_EQ(std::strlen(plug.HostName()), kLongNameCapacity - 1);
    const std::string late = std::string(300, 'x') + "protools";
    plug.SetHost(late.c_str(), 0);
    EXPECT_EQ(plug.HostId(), kHostUnknown);
}

// A function-local static, so the plain function pointer given to SetTraceHook can reach it
// without captures.
std::vector<std::string>& TraceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void CollectTrace(const char* text)
{
    TraceLines().emplace_back(text);
}

TEST(PlugBase, TracePointsReachTheHook)
{
    TraceLines().clear();
    SetTraceHook(&CollectTrace);
    {
        TestPlug plug(1);
        // Cleared again after construction, so only the three calls below are counted.
        TraceLines().clear();
        plug.SetHost("ProTools", 0x10205);
        plug.SetHost("Other", 0x20301);
        plug.SetParameterFromGUI(0, 0.75);
    }
    // The hook is removed before the checks, so a failed assertion cannot leave it feeding later
    // tests.
    SetTraceHook(nullptr);
    ASSERT_EQ(TraceLines().size(), 3u);
    EXPECT_EQ(TraceLines()[0], "host_known:protools:v1.2.5");
    EXPECT_EQ(TraceLines()[1], "host_unknown:other:v2.3.1");
    // A parameter change traces its index and real value: normalised 0.75 maps to 7.5.
    EXPECT_EQ(TraceLines()[2], "0:7.500000");
}

TEST(PlugBase, VersionText)
{
    char text[16];
    // Each byte of 0x10205 becomes one dotted field: 1, 2, 5.
    FormatHostVersion(0x10205, text, sizeof(text));
    EXPECT_STREQ(text, "v1.2.5");
}

TEST(PlugBase, LongPlugNamesAreCut)
{
    const std::string name(500, 'n');
    IPlugHeadless plug({}, {.channelIOs = "1-1",
                            .presetCount = 0,
                            .effectName = name.c_str(),
                            .productName = name.c_str(),
                            .makerName = name.c_str(),
                            .version = 1,
                            .savesChunks = false});
    // All three names are cut to kPlugNameCapacity - 1 characters.
    EXPECT_EQ(std::strlen(plug.EffectName()), kPlugNameCapacity - 1);
    EXPECT_EQ(std::strlen(plug.ProductName()), kPlugNameCapacity - 1);
    EXPECT_EQ(std::strlen(plug.MakerName()), kPlugNameCapacity - 1);
}

TEST(PlugBase, SerializeParamsWritesCountAndRealValues)
{
    TestPlug plug(46);
    plug.Param(0)->SetClamped(-4.5);
    plug.Param(45)->SetClamped(12.0);
    StateChunk chunk;
    // SerializeParams appends after the existing data, so reading starts at position 4, just past
    // the 77.
    chunk.Put(std::int32_t{77}); // existing contents stay in front
    ASSERT_TRUE(plug.SerializeParams(chunk));
    // The 372 bytes are a 4-byte count followed by 46 doubles of 8 bytes each. Get returns the
    // position just after the value it read.
    ASSERT_EQ(chunk.Size(), 4 + 372);
    std::int32_t count = 0;
    int position = chunk.Get(&count, 4);
    EXPECT_EQ(count, 46);
    std::vector<double> values(46);
    for (double& v : values)
    {
        position = chunk.Get(&v, position);
    }
    EXPECT_EQ(position, chunk.Size());
    EXPECT_EQ(values[0], -4.5);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[45], 12.0);
}

TEST(PlugBase, UnserializeParamsRoundTrips)
{
    TestPlug writer(46);
    for (int i = 0; i < 46; ++i)
    {
        writer.Param(i)->SetClamped(i * 0.25 - 5.0);
    }
    StateChunk chunk;
    writer.SerializeParams(chunk);

    TestPlug reader(46);
    // The return value is the position after the last value read, here 372 when reading starts at
    // 0. Each parameter is announced once, in index order, with source Restore.
    EXPECT_EQ(reader.UnserializeParams(chunk, 0), 372);
    for (int i = 0; i < 46; ++i)
    {
        EXPECT_EQ(reader.Param(i)->Value(), i * 0.25 - 5.0);
    }
    ASSERT_EQ(reader.changes.size(), 46u);
    for (int i = 0; i < 46; ++i)
    {
        EXPECT_EQ(reader.changes[i], std::make_pair(i, Source::Restore));
    }
}

TEST(PlugBase, UnserializeParamsOnEmptyChunkChangesNothingButAnnouncesAll)
{
    TestPlug plug(46);
    plug.Param(7)->SetClamped(3.0);
    StateChunk empty;
    // An empty chunk returns -1 and changes no value, but all 46 parameters are still announced.
    EXPECT_EQ(plug.UnserializeParams(empty, 0), -1);
    EXPECT_EQ(plug.Param(7)->Value(), 3.0);
    EXPECT_EQ(plug.Param(0)->Value(), 0.0);
    EXPECT_EQ(plug.changes.size(), 46u);
}

// A truncated chunk restores what it holds and leaves the parameter whose value is missing as
// it was, instead of forcing it to 0.
TEST(PlugBase, UnserializeParamsOnTruncatedChunkKeepsTheMissingValues)
{
    TestPlug plug(46);
    for (int i = 0; i < 46; ++i)
    {
        plug.Param(i)->SetClamped(9.0);
    }
    StateChunk chunk;
    chunk.Put(std::int32_t{46});
    for (int i = 0; i < 10; ++i)
    {
        chunk.Put(-1.0 * i);
    }
    // Four bytes where a double should be: the eleventh value cannot be read, so parameters 10 to
    // 45 keep their 9.0.
    chunk.Put(std::int32_t{0}); // half a double
    EXPECT_EQ(plug.UnserializeParams(chunk, 0), -1);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(plug.Param(i)->Value(), -1.0 * i);
    }
    for (int i = 10; i < 46; ++i)
    {
        EXPECT_EQ(plug.Param(i)->Value(), 9.0) << i;
    }
    EXPECT_EQ(plug.changes.size(), 46u);
}

TEST(PlugBase, UnserializeParamsCountsDifferentFromTheParameterCount)
{
    struct Case
    {
        std::int32_t count;
        int valuesWritten;
        int expectedRead;
    };
    // Only as many values as there are parameters are read, so a count of 50 reads 46. A negative
    // count reads none. The result is 4 + 8 times the number read, parameters not read keep their
    // default of 0, and all 46 are announced regardless.
    const Case cases[] = {{50, 50, 46}, {3, 3, 3}, {0, 0, 0}, {-4, 0, 0}};
    for (const Case& c : cases)
    {
        TestPlug plug(46);
        StateChunk chunk;
        chunk.Put(c.count);
        for (int i = 0; i < c.valuesWritten; ++i)
        {
            chunk.Put(1.0);
        }
        EXPECT_EQ(plug.UnserializeParams(chunk, 0), 4 + 8 * c.expectedRead) << c.count;
        for (int i = 0; i < 46; ++i)
        {
            EXPECT_EQ(plug.Param(i)->Value(), i < c.expectedRead ? 1.0 : 0.0) << c.count;
        }
        EXPECT_EQ(plug.changes.size(), 46u);
    }
}

TEST(PlugBase, UnserializeParamsClampsWithoutRounding)
{
    TestPlug plug(3);
    plug.Param(2)->DefineEnum("Mode", 0, 3);
    StateChunk chunk;
    chunk.Put(std::int32_t{3});
    chunk.Put(99.0);
    chunk.Put(-99.0);
    chunk.Put(1.3);
    plug.UnserializeParams(chunk, 0);
    // Restored values are clamped to the -15 to 15 range. The enum parameter keeps 1.3 rather than
    // being rounded to a step.
    EXPECT_EQ(plug.Param(0)->Value(), 15.0);
    EXPECT_EQ(plug.Param(1)->Value(), -15.0);
    EXPECT_EQ(plug.Param(2)->Value(), 1.3);
}

TEST(PlugBase, CapturePresetFillsFreeSlotsOnce)
{
    TestPlug plug(46, "1-1 2-2", 2);
    plug.Param(0)->SetClamped(2.0);
    // Captures the current parameters into the first free slot, with a chunk the same size as
    // SerializeParams writes.
    plug.CapturePreset("-", 1);
    ASSERT_TRUE(plug.Preset(0)->initialised);
    EXPECT_STREQ(plug.Preset(0)->name, "-");
    EXPECT_EQ(plug.Preset(0)->chunk.Size(), 372);
    EXPECT_FALSE(plug.Preset(1)->initialised);

    // A null name stores "Empty". This call fills the one remaining free slot even though it asks
    // for more.
    plug.CapturePreset(nullptr, 5);
    EXPECT_STREQ(plug.Preset(0)->name, "-");
    EXPECT_STREQ(plug.Preset(1)->name, "Empty");
    // Both slots are now taken, so this capture changes nothing.
    plug.CapturePreset("later", 1); // no slot left
    EXPECT_STREQ(plug.Preset(1)->name, "Empty");

    StateChunk expected;
    plug.SerializeParams(expected);
    EXPECT_EQ(std::memcmp(plug.Preset(0)->chunk.Data(), expected.Data(), 372), 0);
}

TEST(PlugBase, CompareParamsRoundsToFloat)
{
    TestPlug plug(2);
    plug.Param(0)->SetClamped(1.0);
    plug.Param(1)->SetClamped(-2.5);
    const double same[] = {99.0, 1.0, -2.5};
    const double nearly[] = {1.0 + 1e-9, -2.5};
    const double apart[] = {1.0, -2.4};
    // The second argument appears to be the index of the first value to compare against parameter
    // 0, so the leading 99.0 is skipped.
    EXPECT_TRUE(plug.CompareParams(same, 1));
    // 1e-9 disappears when both sides are rounded to float, so the values count as equal. The 0.1
    // gap on the second parameter does not.
    EXPECT_TRUE(plug.CompareParams(nearly, 0));
    EXPECT_FALSE(plug.CompareParams(apart, 0));
    TestPlug none(0);
    // With no parameters, any array compares equal.
    EXPECT_TRUE(none.CompareParams(same, 0));
}

TEST(PlugBase, EditorChangeStoresNotifiesAndReacts)
{
    TestPlug plug(2);
    // Normalised 0.75 is stored as real value 7.5. The host is told the normalised value, and the
    // change is announced with source Editor.
    plug.SetParameterFromGUI(1, 0.75);
    EXPECT_DOUBLE_EQ(plug.Param(1)->Value(), 7.5);
    ASSERT_EQ(plug.HostEvents().size(), 1u);
    EXPECT_EQ(plug.HostEvents()[0].kind, Event::Kind::Change);
    EXPECT_EQ(plug.HostEvents()[0].index, 1);
    EXPECT_EQ(plug.HostEvents()[0].normalised, 0.75);
    ASSERT_EQ(plug.changes.size(), 1u);
    EXPECT_EQ(plug.changes[0], std::make_pair(1, Source::Editor));
}

TEST(PlugBase, NonFiniteOrUnknownChangesAreIgnored)
{
    TestPlug plug(2);
    plug.Param(0)->SetClamped(3.0);
    // NaN and infinity are rejected from both the editor and the host, as are unknown indices,
    // leaving no value change, host event or announcement.
    for (double bad : {std::nan(""), HUGE_VAL})
    {
        plug.SetParameterFromGUI(0, bad);
        EXPECT_FALSE(plug.SetParameterFromHost(0, bad));
    }
    plug.SetParameterFromGUI(5, 0.5);
    EXPECT_FALSE(plug.SetParameterFromHost(-1, 0.5));
    EXPECT_EQ(plug.Param(0)->Value(), 3.0);
    EXPECT_TRUE(plug.HostEvents().empty());
    EXPECT_TRUE(plug.changes.empty());
}

// An editor stand-in that logs every call of the seam.
struct SeamLog
{
    std::vector<std::string> lines;
};

class FakeEditor : public IPlugEditor
{
public:
    explicit FakeEditor(SeamLog& log) : log_(log) {}
    ~FakeEditor() override { log_.lines.push_back("editor deleted"); }
    void CreateBackingStore() override { log_.lines.push_back("backing store"); }
    void UpdateControlsForParameter(int index, double value, bool normalised) override
    {
        log_.lines.push_back("update " + std::to_string(index) + " " + std::to_string(value) +
                             (normalised ? " n" : " r"));
    }

private:
    SeamLog& log_;
};

class FakeSurface : public IPlugEditorSurface
{
public:
    explicit FakeSurface(SeamLog& log) : log_(log) {}
    ~FakeSurface() override { log_.lines.push_back("surface deleted"); }
    void AttachToGraphics(IPlugEditor* editor) override
    {
        log_.lines.push_back(editor != nullptr ? "surface attached" : "surface attached to null");
    }

private:
    SeamLog& log_;
};

TEST(PlugBase, EditorSeamCallOrder)
{
    SeamLog log;
    {
        TestPlug plug(2);
        plug.Param(1)->SetClamped(7.5);
        // Attaching a null editor logs nothing and leaves Editor() null.
        plug.AttachEditor(nullptr);
        EXPECT_EQ(plug.Editor(), nullptr);
        plug.SetEditorSurface(std::make_unique<FakeSurface>(log));
        auto* editor = new FakeEditor(log);
        plug.AttachEditor(editor);
        EXPECT_EQ(plug.Editor(), editor);
        log.lines.push_back("--");
        plug.SetParameterFromHost(0, 0.25);
        plug.PushValuesToEditor();
        EXPECT_TRUE(plug.SetParameterValueFromHost(1, 99.0));
        EXPECT_FALSE(plug.SetParameterValueFromHost(1, std::nan("")));
        log.lines.push_back("--");
        const std::vector<std::pair<int, Source>> hostChanges = {{0, Source::Host},
                                                                 {1, Source::Host}};
        EXPECT_EQ(plug.changes, hostChanges);
        EXPECT_DOUBLE_EQ(plug.Param(0)->Value(), -7.5);
        EXPECT_EQ(plug.Param(1)->Value(), 15.0);
    }
    // Attaching the editor creates its backing store, then sends each parameter's normalised value
    // (default 0 gives 0.5, 7.5 gives 0.75), then attaches the surface. PushValuesToEditor sends
    // real values. A host real value of 99 is clamped to 15 and sent to the editor as normalised
    // 1.0, while the NaN reaches nothing. Destruction deletes the editor before the surface.
    const std::vector<std::string> expected = {
        "backing store",
        "update 0 0.500000 n",
        "update 1 0.750000 n",
        "surface attached",
        "--",
        "update 0 0.250000 n",
        "update 0 -7.500000 r",
        "update 1 7.500000 r",
        "update 1 1.000000 n",
        "--",
        "editor deleted",
        "surface deleted",
    };
    EXPECT_EQ(log.lines, expected);
}

TEST(PlugBase, PluginLockIsReentrantAndExcludesOtherThreads)
{
    TestPlug plug(1);
    const auto tryFromOtherThread = [&plug]
    {
        // get() waits for the other thread to finish, so the try-lock is attempted while this
        // thread's locks are still held.
        return std::async(std::launch::async, [&plug] { return plug.TryLockPlugin().owns_lock(); })
            .get();
    };
    {
        auto outer = plug.LockPlugin();
        auto inner = plug.LockPlugin();
        EXPECT_TRUE(inner.owns_lock());
        // Re-entry through the base's own locking operations must not deadlock either.
        plug.SetParameterFromGUI(0, 0.5);
        EXPECT_FALSE(tryFromOtherThread());
    }
    // Once both guards have gone out of scope, another thread can take the lock.
    EXPECT_TRUE(tryFromOtherThread());
}

} // namespace
