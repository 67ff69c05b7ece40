/*
 * Base of a plug-in. It builds channel configurations, parameters and presets from a
 * PluginDescription, identifies the host, and drives each host block through ChannelPlumbing.
 * PrepareForHost connects all channels, creates the latency delay line and sizes the scratch
 * buffers before blocks run. RunHostBlock then splits each host block into slices of BlockSize(),
 * hands each slice's float buffers to the plumbing, and runs either ProcessBlock or the bypass
 * path before the outputs are converted back. The parameter setters, preset capture and state
 * serialisation go through the plug-in lock; the state is an int32 parameter count followed by
 * each value as a double.
 */
#include "framework/IPlugBase.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "framework/IPlugTrace.h"

namespace
{

// One row of the host table: a lower-case token searched for in the host name, and the identifier
// it selects.
struct HostToken
{
    const char* token;
    int identifier;
};

// Tested in this order; the first token found anywhere in the lower-cased host name wins.
constexpr HostToken kHostTable[] = {
    {"cubase", kHostCubase},
    {"reaper", kHostReaper},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostCakewalk},
    {"samplitude", kHostSamplitude},
    {"fruity", kHostFruity},
    {"live", kHostLive},
    {"melodyne", kHostMelodyne},
    {"vstmanlib", kHostVstManLib},
    {"aulab", kHostAuLab},
    {"garageband", kHostGarageBand},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"sawstudio", kHostSawStudio},
    {"logic", kHostLogic},
    {"digital", kHostDigital},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostPresonus},
    {"vst3plugintesthost", kHostVst3PluginTestHost},
    {"protools", kHostProTools},
    {"ardour", kHostArdour},
    {"openmpt", kHostOpenMpt},
    {"renoise", kHostRenoise},
    {"standalone", kHostStandalone},
    {"wavelab", kHostWaveLab},
};

// Reads an optionally signed decimal number at `text`, skipping leading blanks. Advances
// `text` past it and returns true when digits were found; out-of-range numbers saturate.
bool ReadInt(const char*& text, int& value)
{
    // strtol skips leading whitespace and accepts a sign; end == text means no digits, and then
    // text and value are left untouched.
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text)
    {
        return false;
    }
    // long can be wider than int, so the parsed value is clamped to int range.
    value = static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
    text = end;
    return true;
}

// End of the channel range first .. first + count - 1, cut to the existing channels.
int ClampChannelCount(int count)
{
    // Negative counts become 0 and larger ones kMaxChannels, so arrays of kMaxChannels entries
    // hold any configuration.
    return std::clamp(count, 0, IPlugBase::kMaxChannels);
}

// The channel configurations of a text like "1-1 2-2", counts clamped to kMaxChannels.
std::vector<ChannelIO> ParseChannelIOs(const char* text)
{
    // A null text gives no configurations.
    std::vector<ChannelIO> channelIOs;
    const char* cursor = text;
    while (cursor != nullptr)
    {
        ChannelIO pair;
        const char* p = cursor;
        // A token without a '-' keeps ChannelIO's default outputs, and a token without digits
        // keeps both defaults.
        if (ReadInt(p, pair.inputs) && *p == '-')
        {
            ++p;
            ReadInt(p, pair.outputs);
        }
        pair.inputs = ClampChannelCount(pair.inputs);
        pair.outputs = ClampChannelCount(pair.outputs);
        channelIOs.push_back(pair);
        // Each space starts the next configuration, so "1-1 2-2" gives {1, 1} and {2, 2}.
        cursor = std::strchr(cursor, ' ');
        if (cursor != nullptr)
        {
            ++cursor;
        }
    }
    return channelIOs;
}

// The plumbing for the widest configuration.
ChannelPlumbing WidestChannels(const std::vector<ChannelIO>& channelIOs)
{
    // The inputs and outputs are maxima taken separately, so they need not come from one
    // configuration; e.g. "1-2 2-1" gives 2 inputs and 2 outputs.
    int inputs = 0;
    int outputs = 0;
    for (const ChannelIO& pair : channelIOs)
    {
        inputs = std::max(inputs, pair.inputs);
        outputs = std::max(outputs, pair.outputs);
    }
    // Scratch is reserved for kMaxBlockFrames, so block sizes up to that never make the buffers
    // allocate.
    return ChannelPlumbing(inputs, outputs, IPlugBase::kMaxBlockFrames);
}

void TraceConstruction(const char* effectName)
{
    // Without a trace hook the clock is not read at all.
    if (CurrentTraceHook() == nullptr)
    {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    // The reentrant gmtime variants fill the caller's utc rather than a shared buffer.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &utc);
    Trace("%s:%s", effectName, stamp);
}

} // namespace

void FormatHostVersion(int version, char* out, std::size_t outSize) noexcept
{
    if (out == nullptr || outSize == 0)
    {
        return;
    }
    // snprintf cuts the text to outSize and terminates it.
    std::snprintf(out, outSize, "v%d.%d.%d", VersionMajor(version), VersionMinor(version),
                  VersionRevision(version));
}

IPlugBase::IPlugBase(const PluginDescription& description, int apiKind)
    : channelIOs_(ParseChannelIOs(description.channelIOs)), channels_(WidestChannels(channelIOs_)),
      uniqueId_(description.uniqueId), makerId_(description.makerId), version_(description.version),
      apiKind_(apiKind), savesChunks_(description.savesChunks),
      isInstrument_(description.isInstrument), receivesMidi_(description.receivesMidi),
      latency_(std::max(description.latency, 0))
{
    for (int i = 0; i < description.parameterCount; ++i)
    {
        params_.push_back(std::make_unique<IPlugParameter>());
    }
    for (int i = 0; i < description.presetCount; ++i)
    {
        presets_.push_back(std::make_unique<IPlugPreset>());
    }
    CopyFixedText(effectName_, sizeof(effectName_), description.effectName);
    CopyFixedText(productName_, sizeof(productName_), description.productName);
    CopyFixedText(makerName_, sizeof(makerName_), description.makerName);
    // The trace gets the fixed-length copy, not the description's text.
    TraceConstruction(effectName_);
}

void IPlugBase::PrepareForHost(const char* hostName, int blockSize)
{
    channels_.ConnectInputs(0, InputCount(), true);
    channels_.ConnectOutputs(0, OutputCount(), true);
    // A plug-in without inputs gets no delay line, so its bypass path copies through, which zeroes
    // every output.
    if (InputCount() > 0)
    {
        channels_.CreateLatencyDelayLine(latency_);
    }
    // SetHostBlockSize resizes the scratch buffers, which also re-points every channel pointer at
    // its scratch.
    SetHostBlockSize(blockSize);
    SetHost(hostName, version_);
}

IPlugBase::~IPlugBase()
{
    // The editor is deleted while the parameters still exist; parameters and presets are then
    // released from the back, and the surface last.
    delete editor_;
    editor_ = nullptr;
    while (!params_.empty())
    {
        params_.pop_back();
    }
    while (!presets_.empty())
    {
        presets_.pop_back();
    }
    surface_.reset();
}

void IPlugBase::ResetProcessing()
{
    const auto lock = LockPlugin();
}

void IPlugBase::OnParameterChanged(int /*index*/, ParameterChangeSource /*source*/)
{
    const auto lock = LockPlugin();
}

void IPlugBase::ProcessBlock(double** inputs, double** outputs, int frames) noexcept
{
    // Default processing: inputs are copied to the outputs of the same index and extra outputs
    // zeroed.
    for (int c = 0; c < OutputCount(); ++c)
    {
        const double* in = c < InputCount() ? inputs[c] : nullptr;
        CopyOrZero(in, outputs[c], frames);
    }
}

bool IPlugBase::SerializeState(StateChunk& chunk)
{
    return SerializeParams(chunk);
}

int IPlugBase::DeserializeState(const StateChunk& chunk, int position)
{
    return UnserializeParams(chunk, position);
}

bool IPlugBase::CompareParams(const double* values, int first) const
{
    if (values == nullptr || first < 0)
    {
        // Without values, only a plug-in with no parameters matches.
        return ParameterCount() == 0;
    }
    for (int i = 0; i < ParameterCount(); ++i)
    {
        const float current = static_cast<float>(params_[static_cast<std::size_t>(i)]->Value());
        const float stored = static_cast<float>(values[first + i]);
        // Values are compared as floats within 1e-5, and the negated test makes a NaN on either
        // side a mismatch.
        if (!(std::fabs(current - stored) < 1e-5f))
        {
            return false;
        }
    }
    return true;
}

bool IPlugBase::HoldsCurrentState(const char* bytes, int size)
{
    StateChunk current;
    if (bytes == nullptr || size < 0 || !SerializeState(current))
    {
        return false;
    }
    // Byte-identical state matches at once.
    if (size == current.Size() &&
        std::memcmp(bytes, current.Data(), static_cast<size_t>(size)) == 0)
    {
        return true;
    }
    int32_t count = 0;
    const size_t valuesBytes = sizeof(double) * static_cast<size_t>(ParameterCount());
    // Otherwise the bytes must at least hold the layout SerializeParams writes: an int32 count
    // followed by ParameterCount doubles.
    if (static_cast<size_t>(size) < sizeof count + valuesBytes)
    {
        return false;
    }
    std::memcpy(&count, bytes, sizeof count);
    // A stored count below the current parameter count cannot match; a larger one compares only
    // the first ParameterCount values.
    if (count < ParameterCount())
    {
        return false;
    }
    std::vector<double> values(static_cast<size_t>(ParameterCount()));
    // The values are copied out of bytes, which need not be aligned for double.
    std::memcpy(values.data(), bytes + sizeof count, valuesBytes);
    return CompareParams(values.data(), 0);
}

void IPlugBase::OnParamContextClick(int /*index*/, int /*x*/, int /*y*/) {}

void IPlugBase::SetParameterFromGUI(int index, double normalised)
{
    const auto lock = LockPlugin();
    IPlugParameter* param = Param(index);
    // Unknown indices and non-finite values are ignored, so a NaN never reaches the parameter.
    if (param == nullptr || !std::isfinite(normalised))
    {
        return;
    }
    param->SetFromNormalized(normalised);
    Trace("%d:%f", index, param->Value());
    // The host is told before OnParameterChanged runs.
    NotifyHostOfChange(index, normalised);
    OnParameterChanged(index, ParameterChangeSource::Editor);
}

bool IPlugBase::SetParameterFromHost(int index, double normalised)
{
    const auto lock = LockPlugin();
    IPlugParameter* param = Param(index);
    if (param == nullptr || !std::isfinite(normalised))
    {
        return false;
    }
    param->SetFromNormalized(normalised);
    if (editor_ != nullptr)
    {
        // The editor gets the normalised value clamped to 0..1, whatever the host sent.
        editor_->UpdateControlsForParameter(index, std::clamp(normalised, 0.0, 1.0), true);
    }
    OnParameterChanged(index, ParameterChangeSource::Host);
    return true;
}

bool IPlugBase::SetParameterValueFromHost(int index, double value)
{
    const auto lock = LockPlugin();
    IPlugParameter* param = Param(index);
    if (param == nullptr || !std::isfinite(value))
    {
        return false;
    }
    // Takes a plain value, which the parameter clamps; the editor is then given the normalised
    // result.
    param->SetClamped(value);
    if (editor_ != nullptr)
    {
        editor_->UpdateControlsForParameter(index, param->Normalized(), true);
    }
    OnParameterChanged(index, ParameterChangeSource::Host);
    return true;
}

void IPlugBase::HostTimeSignature(int* numerator, int* denominator)
{
    // With no host timing, the defaults of TimeInfo are reported.
    const TimeInfo none;
    if (numerator != nullptr)
    {
        *numerator = none.meterNumerator;
    }
    if (denominator != nullptr)
    {
        *denominator = none.meterDenominator;
    }
}

void IPlugBase::HostTimeInfo(TimeInfo* info)
{
    if (info != nullptr)
    {
        *info = TimeInfo{};
        // Only the tempo comes from the host; every other field keeps its default.
        info->tempo = HostTempo();
    }
}

void IPlugBase::EditorResized(int /*width*/, int /*height*/) {}

void IPlugBase::AttachEditor(IPlugEditor* editor)
{
    if (editor == nullptr)
    {
        return;
    }
    const auto lock = LockPlugin();
    // Under the lock, the backing store is created before the current normalised values are pushed
    // to the controls.
    editor->CreateBackingStore();
    for (int i = 0; i < ParameterCount(); ++i)
    {
        editor->UpdateControlsForParameter(i, params_[static_cast<std::size_t>(i)]->Normalized(),
                                           true);
    }
    // Takes ownership: a different previous editor is deleted, while attaching the same editor
    // again keeps it.
    if (editor_ != editor)
    {
        delete editor_;
        editor_ = editor;
    }
    if (surface_ != nullptr)
    {
        surface_->AttachToGraphics(editor);
    }
}

void IPlugBase::SetLatencySamples(int samples)
{
    // Negative latency becomes 0; an existing delay line is resized, which clears its history.
    latency_ = std::max(samples, 0);
    channels_.SetLatency(latency_);
}

void IPlugBase::PushValuesToEditor()
{
    if (editor_ == nullptr)
    {
        return;
    }
    for (int i = 0; i < ParameterCount(); ++i)
    {
        editor_->UpdateControlsForParameter(i, params_[static_cast<std::size_t>(i)]->Value(),
                                            false);
    }
}

void IPlugBase::SetHostBlockSize(int frames)
{
    frames = std::max(frames, 0);
    // An unchanged size skips ResizeScratch, which would otherwise zero the buffers.
    if (frames == BlockSize())
    {
        return;
    }
    channels_.ResizeScratch(frames);
    blockSize_.store(frames, std::memory_order_relaxed);
}

IPlugParameter* IPlugBase::Param(int index) noexcept
{
    if (index < 0 || index >= ParameterCount())
    {
        return nullptr;
    }
    return params_[static_cast<std::size_t>(index)].get();
}

const IPlugParameter* IPlugBase::Param(int index) const noexcept
{
    if (index < 0 || index >= ParameterCount())
    {
        return nullptr;
    }
    return params_[static_cast<std::size_t>(index)].get();
}

bool IPlugBase::SerializeParams(StateChunk& chunk)
{
    const auto lock = LockPlugin();
    const auto count = static_cast<std::int32_t>(ParameterCount());
    // Writing stops at the first failed Put and returns false; the chunk may then hold only part
    // of the values.
    bool ok = chunk.Put(count);
    for (int i = 0; i < count && ok; ++i)
    {
        const IPlugParameter& param = *params_[static_cast<std::size_t>(i)];
        const double value = param.Value();
        Trace("%d %s %f", i, param.Name(), value);
        ok = chunk.Put(value);
    }
    return ok;
}

int IPlugBase::UnserializeParams(const StateChunk& chunk, int position)
{
    const auto lock = LockPlugin();
    std::int32_t count = ParameterCount();
    position = chunk.Get(&count, position);
    // Only as many values as both the stored count and the plug-in hold are read; a negative count
    // reads none.
    const int readable = std::min<int>(count, ParameterCount());
    for (int i = 0; i < readable && position >= 0; ++i)
    {
        double value = 0.0;
        position = chunk.Get(&value, position);
        if (position < 0)
        {
            // A failed read leaves the remaining parameters as they were.
            break;
        }
        IPlugParameter& param = *params_[static_cast<std::size_t>(i)];
        param.SetClamped(value);
        Trace("%d %s %f", i, param.Name(), param.Value());
    }
    // Every parameter is reported with source Restore, whether or not its value was read.
    for (int i = 0; i < ParameterCount(); ++i)
    {
        OnParameterChanged(i, ParameterChangeSource::Restore);
    }
    // The position after the last value read, or the negative position of a failed read.
    return position;
}

void IPlugBase::CapturePreset(const char* name, int count)
{
    for (auto& preset : presets_)
    {
        // count limits how many presets are filled, and initialised presets are skipped, so
        // repeated calls fill the next empty ones.
        if (count <= 0)
        {
            return;
        }
        if (preset->initialised)
        {
            continue;
        }
        preset->initialised = true;
        CopyFixedText(preset->name, sizeof(preset->name), name == nullptr ? "Empty" : name);
        preset->chunk.Clear();
        // The preset holds the current state, serialised through the virtual SerializeState.
        SerializeState(preset->chunk);
        --count;
    }
}

const IPlugPreset* IPlugBase::Preset(int index) const noexcept
{
    if (index < 0 || index >= PresetCount())
    {
        return nullptr;
    }
    return presets_[static_cast<std::size_t>(index)].get();
}

void IPlugBase::SetHost(const char* name, int version)
{
    CopyFixedText(hostName_, sizeof(hostName_), name);
    for (char& c : hostName_)
    {
        // Lower-casing the name lets the lower-case table tokens match any spelling.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    hostId_ = kHostUnknown;
    for (const HostToken& row : kHostTable)
    {
        // The first row in table order wins; e.g. a name containing both "cubase" and "nuendo"
        // identifies as Cubase.
        if (std::strstr(hostName_, row.token) != nullptr)
        {
            hostId_ = row.identifier;
            break;
        }
    }
    hostVersion_ = version;
    char versionText[32];
    FormatHostVersion(version, versionText, sizeof(versionText));
    Trace("host_%sknown:%s:%s", hostId_ == kHostUnknown ? "un" : "", hostName_, versionText);
}

void IPlugBase::SetHostSampleRate(double sampleRate) noexcept
{
    sampleRate_.store(sampleRate, std::memory_order_relaxed);
}

ChannelIO IPlugBase::ChannelIOAt(int index) const noexcept
{
    if (index < 0 || index >= ChannelIOCount())
    {
        return {};
    }
    return channelIOs_[static_cast<std::size_t>(index)];
}

void IPlugBase::FitBlockSizeToHost(int frames)
{
    // The size is clamped to ScratchCapacity so ResizeScratch never allocates; a change of size
    // also resets the processing.
    const int blockSize = std::clamp(frames, 0, channels_.ScratchCapacity());
    if (blockSize != BlockSize())
    {
        SetHostBlockSize(blockSize);
        ResetProcessing();
    }
}

void IPlugBase::RunHostBlock(float* const* inputs, int inputChannels, float* const* outputs,
                             int outputChannels, int frames, bool bypassed) noexcept
{
    inputChannels = std::clamp(inputChannels, 0, InputCount());
    outputChannels = std::clamp(outputChannels, 0, OutputCount());
    // A block size of 0 still slices one frame at a time, so the loop always advances.
    const int slice = std::max(BlockSize(), 1);
    // The host's channel pointers advanced to the current slice; a null entry stays null.
    float* sliceInputs[kMaxChannels] = {};
    float* sliceOutputs[kMaxChannels] = {};
    // An empty block still runs once, with 0 frames, as the host delivered it.
    frames = std::max(frames, 0);
    int done = 0;
    do
    {
        // e.g. 1000 frames with a block size of 256 run as slices of 256, 256, 256 and 232.
        const int n = std::min(slice, frames - done);
        for (int c = 0; c < inputChannels; ++c)
        {
            sliceInputs[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + done : nullptr;
        }
        for (int c = 0; c < outputChannels; ++c)
        {
            sliceOutputs[c] =
                outputs != nullptr && outputs[c] != nullptr ? outputs[c] + done : nullptr;
        }
        // Every buffer is zeroed for the slice first, so unconnected channels read silence.
        channels_.ClearChannelBuffers(n);
        // All inputs are disconnected, re-pointing them at their zeroed scratch; then only those
        // the host delivers are reconnected.
        channels_.ConnectInputs(0, InputCount(), false);
        channels_.ConnectInputs(0, inputChannels, true);
        // A null inputs array passes null, so every connected input reads silence.
        channels_.TakeInputs(0, inputChannels, inputs != nullptr ? sliceInputs : nullptr, n);
        channels_.ConnectOutputs(0, outputChannels, true);
        channels_.ConnectOutputs(outputChannels, OutputCount() - outputChannels, false);
        // TakeOutputs skips unconnected channels, so the sliceOutputs entries go to outputs 0 ..
        // outputChannels - 1 in order.
        channels_.TakeOutputs(0, OutputCount(), outputs != nullptr ? sliceOutputs : nullptr);
        if (bypassed)
        {
            RunBypassedBlock(n);
        }
        else
        {
            RunBlock(n);
        }
        done += n;
    } while (done < frames);
}

void IPlugBase::RunBlock(int frames) noexcept
{
    // Frames are cut to the scratch size before processing sees the pointer arrays.
    frames = channels_.LimitFrames(frames);
    ProcessBlock(channels_.InputPointers(), channels_.OutputPointers(), frames);
    channels_.ConvertOutputs(frames);
}

void IPlugBase::RunBypassedBlock(int frames) noexcept
{
    frames = channels_.LimitFrames(frames);
    channels_.PassThrough(frames);
    channels_.ConvertOutputs(frames);
}

void IPlugBase::SetEditorSurface(std::unique_ptr<IPlugEditorSurface> surface) noexcept
{
    surface_ = std::move(surface);
}
