/*
 * Carries audio between files and a plug-in instance for the command-line tool. Files are read
 * through libsndfile. AudioFileWriter copies each block, adds repeatable triangular dither, counts
 * clipped samples and passes the block to SoundWriter, while the Stage functions write whole
 * outputs that callers commit. HostSession creates the plug-in, sets the rate and block size,
 * announces every parameter and keeps automation sorted by frame. Stream pulls interleaved blocks,
 * cuts them at automation frames, splits them into two channel buffers, processes them under the
 * plug-in lock and interleaves the result for the sink; Analysis then reads the engine's band
 * levels.
 */
#include "session/AudioSession.h"

#include "output/SoundWriter.h"
#include "plugin/FactoryPresets.h"
#include "plugin/StateDocumentShape.h"
#include "session/OutputFormat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <sndfile.h>
#include <unistd.h>

#include "plugin/Parameters.h"
#include "plugin/VantorKestrune.h"

namespace
{

// Progress is shown only for material longer than this, and only on a terminal.
constexpr double kProgressMinimumSeconds = 5.0;
// Longer blocks are refused: they only cost memory and say nothing more.
constexpr int kMaxBlockFrames = 1 << 20;
// Frames read at a time when a whole file is read into memory.
constexpr int kReadBlockFrames = 65536;

// Computes 20 log10 |level| through the natural log: 0.5 gives ln 0.5 = -0.693, times 8.686 =
// -6.02 dB. A level of 0 gives -inf, which DbOrNull and AnalysisText handle.
double LevelDb(double level)
{
    return kLinearToDb * std::log(std::fabs(level));
}

// JSON has no infinity or NaN, so a silent band (-inf dB) is stored as null.
nlohmann::ordered_json DbOrNull(double db)
{
    return std::isfinite(db) ? nlohmann::ordered_json(db) : nlohmann::ordered_json(nullptr);
}

void RefuseDirectory(const std::string& path, const char* verb)
{
    // The error_code overload keeps a failed check from throwing: such a path counts as no
    // directory, and the open that follows reports the failure.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
    {
        throw ToolError(std::string("cannot ") + verb + " " + path + ": it is a directory");
    }
}

class ProgressBar
{
public:
    // Hidden for material of 5 s or less and whenever standard error is not a terminal, so piped
    // logs get no carriage-return lines.
    explicit ProgressBar(double seconds)
        : visible_(seconds > kProgressMinimumSeconds && isatty(STDERR_FILENO) == 1)
    {
    }
    ~ProgressBar()
    {
        // Ends the bar's line only if something was drawn.
        if (visible_ && shownPercent_ >= 0)
        {
            std::fputs("\n", stderr);
        }
    }
    void Show(double fraction)
    {
        // Truncated to whole percent; the bar is redrawn only when that number changes, so a run
        // redraws at most once per percent.
        const int percent = static_cast<int>(fraction * 100.0);
        if (!visible_ || percent == shownPercent_)
        {
            return;
        }
        shownPercent_ = percent;
        constexpr int kWidth = 40;
        // Integer division: 37 % fills 37 * 40 / 100 = 14 of the 40 cells.
        const int filled = percent * kWidth / 100;
        // The leading \r returns to the start of the line, so each update overwrites the last one.
        std::fprintf(stderr, "\rprocessing [%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, ' ').c_str(), percent);
        std::fflush(stderr);
    }

private:
    bool visible_;
    int shownPercent_ = -1;
};

// A name as the LV2 port symbols write it: lower case, each run of other characters than
// letters and digits one underscore ("Gain 17" and "gain_17", "Eq Amount" and "eq_amount").
std::string CanonicalName(const std::string& name)
{
    std::string canonical;
    // Set by a non-alphanumeric character but emitted only before the next letter or digit, so
    // leading and trailing runs vanish: " Eq--Amount " becomes "eq_amount".
    bool separator = false;
    for (const unsigned char c : name)
    {
        // The unsigned char loop variable keeps isalnum and tolower defined for bytes above 127.
        if (std::isalnum(c) == 0)
        {
            separator = !canonical.empty();
            continue;
        }
        if (separator)
        {
            canonical += '_';
            separator = false;
        }
        canonical += static_cast<char>(std::tolower(c));
    }
    return canonical;
}

// A band by its centre frequency: "1000Hz", "1000 Hz", "1kHz", "1k", "6.35k" or a plain
// number of hertz; within 2 % of a band's centre. -1 when the text is no frequency.
int BandOfFrequency(const std::string& text)
{
    char* end = nullptr;
    // strtod takes the leading number and leaves end at the unit: "6.35k" gives 6.35 and "k",
    // which becomes 6350 Hz, and "1 kHz" leaves " kHz", canonically "khz".
    double hz = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(hz) || hz <= 0.0)
    {
        return -1;
    }
    std::string unit = CanonicalName(end);
    if (!unit.empty() && unit[0] == 'k')
    {
        hz *= 1000.0;
        unit.erase(0, 1);
    }
    // After a k, only "hz" or nothing may remain; "1k Hz" canonicalises to "k_hz" and so is no
    // frequency.
    if (!unit.empty() && unit != "hz")
    {
        return -1;
    }
    for (int band = 0; band < kBandCount; ++band)
    {
        const double centreHz = AudioPlugin::BandFrequencyHz(band);
        // The tolerance is relative to each centre: a 1000 Hz centre takes 980 to 1020 Hz. Bands
        // are tried in order, and the first within range wins.
        if (std::fabs(hz - centreHz) <= 0.02 * centreHz)
        {
            return band;
        }
    }
    return -1;
}

// A parameter by its name (in any case, or as its LV2 symbol) or a band gain by the band's
// centre frequency.
int FindParameter(const VantorKestrune& plugin, const std::string& name)
{
    const std::string wanted = CanonicalName(name);
    for (int i = 0; i < plugin.ParameterCount(); ++i)
    {
        // Both the exact name and the canonical form are tried; the first parameter matching
        // either wins, and a frequency is tried only when no name matches.
        if (name == plugin.Param(i)->Name() || wanted == CanonicalName(plugin.Param(i)->Name()))
        {
            return i;
        }
    }
    const int band = BandOfFrequency(name);
    return band >= 0 ? BandGainParam(band) : -1;
}

// A display text of the parameter (exact, then ignoring case), or a plain number.
bool ParseValue(const IPlugParameter& param, const std::string& text, double& value)
{
    int position = 0;
    // position receives the parameter value tied to the display text, and that becomes the value.
    if (param.FindDisplayText(text.c_str(), &position))
    {
        value = position;
        return true;
    }
    for (int i = 0; i < param.DisplayTextCount(); ++i)
    {
        const std::string candidate = param.DisplayTextAt(i, &position);
        // The lengths are compared first because this std::equal form reads text for the
        // candidate's length.
        if (candidate.size() == text.size() &&
            std::equal(candidate.begin(), candidate.end(), text.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        {
            value = position;
            return true;
        }
    }
    // Without this check an empty text would parse: strtod leaves end at the start, which is also
    // the end of the text, giving 0.
    if (text.empty())
    {
        return false;
    }
    char* end = nullptr;
    // errno is cleared so that an out-of-range number such as "1e999" is refused; end must reach
    // the end of the text, so trailing text like "3dB" is refused too.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

std::vector<double> Interleaved(const AudioData& audio)
{
    const std::size_t channels = audio.channels.size();
    // Frame-major layout: channel c of frame j lands at j * channels + c.
    std::vector<double> interleaved(static_cast<std::size_t>(audio.Frames()) * channels);
    for (std::size_t j = 0; j < static_cast<std::size_t>(audio.Frames()); ++j)
    {
        for (std::size_t c = 0; c < channels; ++c)
        {
            interleaved[j * channels + c] = audio.channels[c][j];
        }
    }
    return interleaved;
}

} // namespace

int CheckedBlockSize(int frames)
{
    // Accepts 1 to 1048576 frames.
    if (frames < 1 || frames > kMaxBlockFrames)
    {
        throw ToolError("--block must be between 1 and " + std::to_string(kMaxBlockFrames));
    }
    return frames;
}

AudioReader::AudioReader(const std::string& path)
{
    RefuseDirectory(path, "read");
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        // With a null handle, sf_strerror describes why the last open failed.
        throw ToolError("cannot read " + path + ": " + sf_strerror(nullptr));
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1)
    {
        // Closed here because a throwing constructor never runs the destructor.
        sf_close(file);
        throw ToolError(info.samplerate < 1 ? path + " has no valid sample rate"
                                            : path + " has " + std::to_string(info.channels) +
                                                  " channels; only mono and stereo files can be "
                                                  "processed");
    }
    file_ = file;
    channels_ = info.channels;
    sampleRateHz_ = info.samplerate;
    format_ = info.format;
    // A negative count or SF_COUNT_MAX counts as no announced length, -1.
    announcedFrames_ = info.frames >= 0 && info.frames < SF_COUNT_MAX ? info.frames : -1;
}

AudioReader::~AudioReader()
{
    sf_close(static_cast<SNDFILE*>(file_));
}

int AudioReader::Read(double* interleaved, int frames)
{
    const sf_count_t got = sf_readf_double(static_cast<SNDFILE*>(file_), interleaved, frames);
    // A negative return is treated as 0, so a read error ends the reading loops the same way the
    // end of data does.
    return static_cast<int>(std::max<sf_count_t>(got, 0));
}

AudioData ReadAudioFile(const std::string& path)
{
    AudioReader reader(path);
    AudioData audio;
    audio.sampleRateHz = reader.SampleRateHz();
    audio.format = reader.Format();
    audio.channels.resize(static_cast<std::size_t>(reader.Channels()));
    // One buffer of 65536 interleaved frames, reused for every read.
    std::vector<double> block(static_cast<std::size_t>(kReadBlockFrames * reader.Channels()));
    for (int got = 0; (got = reader.Read(block.data(), kReadBlockFrames)) > 0;)
    {
        for (int j = 0; j < got; ++j)
        {
            for (std::size_t c = 0; c < audio.channels.size(); ++c)
            {
                // Samples are appended per channel, so unlike reading with AudioReader alone, the
                // whole file ends up in memory.
                audio.channels[c].push_back(block[j * audio.channels.size() + c]);
            }
        }
    }
    return audio;
}

struct AudioFileWriter::State
{
    // The writer is built on the output at once; the OutputFile is held by reference and must
    // outlive the writer.
    State(kestrune::OutputFile& output, const SF_INFO& info) : file(output), writer(output, info) {}

    kestrune::OutputFile& file;
    kestrune::SoundWriter writer;
    int channels = 0;
    int ditherBits = 0; // 0: no dither
    bool countClipping = false;
    bool quiet = false;
    // A fixed starting value, so two runs with the same input dither identically.
    std::uint64_t ditherState = 0x9E3779B97F4A7C15ull;
    std::vector<double> scratch;
};

AudioFileWriter::AudioFileWriter(kestrune::OutputFile& file, int format, int channels,
                                 int sampleRateHz, const AudioWriteOptions& options)
{
    SF_INFO info{};
    info.samplerate = sampleRateHz;
    info.channels = channels;
    info.format = format;
    state_ = std::make_unique<State>(file, info);
    state_->channels = channels;
    // Write dithers only depths from 8 to 24 bits; any other value leaves the samples as they are.
    state_->ditherBits = options.dither ? IntegerBits(format) : 0;
    state_->countClipping = ClipsBeyondFullScale(format);
    state_->quiet = options.quiet;
    // A negative quality leaves the writer's default in place.
    if (options.quality >= 0.0)
    {
        state_->writer.SetQuality(options.quality);
    }
}

AudioFileWriter::~AudioFileWriter() = default;

void AudioFileWriter::Write(const double* interleaved, int frames)
{
    State& s = *state_;
    const auto count = static_cast<std::size_t>(frames * s.channels);
    // Copied because the input is const and dither changes the samples; scratch keeps its capacity
    // between calls.
    s.scratch.assign(interleaved, interleaved + count);
    // Triangular (TPDF) dither of one step of the output's integer depth, from a fixed seed so
    // that a run is repeatable; 32-bit depths get none.
    if (s.ditherBits >= 8 && s.ditherBits <= 24)
    {
        // One step of the integer depth at a full scale of 1.0: 16 bits give 2^-15 = 1/32768.
        const double step = std::ldexp(1.0, -(s.ditherBits - 1));
        auto uniform = [&s]
        {
            // A 64-bit linear congruential step; the top 53 bits, scaled by 2^-53, give a uniform
            // value in [0, 1).
            s.ditherState = s.ditherState * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<double>(s.ditherState >> 11) * 0x1.0p-53;
        };
        for (double& sample : s.scratch)
        {
            // The difference of two uniforms is triangular on (-1, 1), scaled here to plus or
            // minus one step.
            sample += (uniform() - uniform()) * step;
        }
    }
    if (s.countClipping)
    {
        // Counted after dither, so a sample that dither pushes past 1.0 counts too.
        clipped_ += static_cast<long>(std::count_if(s.scratch.begin(), s.scratch.end(),
                                                    [](double x) { return std::fabs(x) > 1.0; }));
    }
    s.writer.Write(s.scratch.data(), frames);
}

void AudioFileWriter::Close()
{
    state_->writer.Close();
    // Reported only after the writer has closed, naming the output file.
    if (clipped_ > 0 && !state_->quiet)
    {
        std::fprintf(stderr, "kestrune: warning: %s: %ld samples clipped at full scale\n",
                     state_->file.Path().c_str(), clipped_);
    }
}

kestrune::OutputFile StageAudioFile(const std::string& path, const AudioData& audio,
                                  const std::vector<std::string>& inputs,
                                  const AudioWriteOptions& options)
{
    // The whole audio goes in as one write, and the file comes back uncommitted so that several
    // outputs can be committed together.
    kestrune::OutputFile file = kestrune::OutputFile::Open(path, inputs);
    AudioFileWriter writer(file, audio.format, static_cast<int>(audio.channels.size()),
                           audio.sampleRateHz, options);
    const std::vector<double> interleaved = Interleaved(audio);
    writer.Write(interleaved.data(), audio.Frames());
    writer.Close();
    return file;
}

kestrune::OutputFile StageTextFile(const std::string& path, const std::string& text,
                                 const std::vector<std::string>& inputs)
{
    kestrune::OutputFile file = kestrune::OutputFile::Open(path, inputs);
    file.Write(text);
    return file;
}

void WriteAudioFile(const std::string& path, const AudioData& audio,
                    const std::vector<std::string>& inputs, const AudioWriteOptions& options)
{
    // Commit runs only if staging finished; a throw before it skips the commit.
    StageAudioFile(path, audio, inputs, options).Commit();
}

void WriteTextFile(const std::string& path, const std::string& text,
                   const std::vector<std::string>& inputs)
{
    StageTextFile(path, text, inputs).Commit();
}

int CheckedSampleRate(int sampleRateHz)
{
    if (!VantorKestrune::SupportsSampleRate(sampleRateHz))
    {
        throw ToolError("the sample rate " + std::to_string(sampleRateHz) +
                        " Hz is not supported (" + std::to_string(kMinSampleRateHz) + " to " +
                        std::to_string(kMaxSampleRateHz) + " Hz)");
    }
    return sampleRateHz;
}

HostSession::HostSession(int sampleRateHz, int blockFrames)
    : plugin_(CreatePlugin()), blockFrames_(CheckedBlockSize(blockFrames))
{
    // The block size is checked in the initialiser list and the rate here, both before the plug-in
    // receives them.
    CheckedSampleRate(sampleRateHz);
    plugin_->SetHostSampleRate(sampleRateHz);
    plugin_->SetHostBlockSize(blockFrames_);
    plugin_->ResetProcessing();
    // Like a host that sends its automation state at the start, every parameter is announced
    // once, so the engine runs with the values the parameters show (an EQ amount of 50 %).
    for (int i = 0; i < plugin_->ParameterCount(); ++i)
    {
        // Each parameter's current normalised value goes back in through the host path.
        plugin_->SetParameterFromHost(i, plugin_->Param(i)->Normalized());
    }
}

HostSession::~HostSession() = default;

void HostSession::ApplySetting(const std::string& setting)
{
    const Change change = ResolveSetting(setting);
    plugin_->SetParameterFromHost(change.index, change.normalised);
}

void HostSession::ApplyPreset(const std::string& name)
{
    const FactoryPreset* preset = FindFactoryPreset(name);
    if (preset == nullptr)
    {
        std::string names;
        for (const FactoryPreset& known : FactoryPresets())
        {
            // Builds the list of every known preset name, quoted and comma-separated, for the
            // error message.
            names += (names.empty() ? "\"" : ", \"") + std::string(known.name) + "\"";
        }
        throw ToolError("no preset \"" + name + "\" (" + names + ")");
    }
    ApplyFactoryPreset(*plugin_, *preset);
}

void HostSession::AddAutomation(const std::string& automation, int sampleRateHz)
{
    const std::size_t at = automation.rfind('@');
    char* end = nullptr;
    const std::string time = at == std::string::npos ? "" : automation.substr(at + 1);
    const double seconds = std::strtod(time.c_str(), &end);
    // end must reach the end of the string, so "1.5s" is refused.
    if (time.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0)
    {
        throw ToolError("--automate needs NAME=VALUE@SECONDS (a time of 0 or more), got \"" +
                        automation + "\"");
    }
    // Rounds to the nearest frame at the given rate: 1.5 s at 48000 Hz is frame 72000.
    const auto frame = std::lround(seconds * sampleRateHz);
    const TimedChange timed{frame, ResolveSetting(automation.substr(0, at))};
    // upper_bound puts a change after any already at its frame, so changes for one frame apply in
    // the order given, and the last one for a parameter wins.
    const auto later = std::upper_bound(automation_.begin(), automation_.end(), frame,
                                        [](long f, const TimedChange& t) { return f < t.frame; });
    automation_.insert(later, timed);
}

HostSession::Change HostSession::ResolveSetting(const std::string& setting) const
{
    // The first = splits the setting, so a value text may itself contain =.
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos)
    {
        throw ToolError("--set needs NAME=VALUE, got \"" + setting + "\"");
    }
    const std::string name = setting.substr(0, equals);
    const std::string text = setting.substr(equals + 1);
    const int index = FindParameter(*plugin_, name);
    if (index < 0)
    {
        throw ToolError("unknown parameter \"" + name + "\" (kestrune params lists them)");
    }
    const IPlugParameter& param = *plugin_->Param(index);
    double value = 0.0;
    if (!ParseValue(param, text, value))
    {
        throw ToolError("\"" + text + "\" is not a number or a value text of \"" + name + "\"");
    }
    // The range is checked in the parameter's own units before normalising.
    if (value < param.Min() || value > param.Max())
    {
        char range[96];
        std::snprintf(range, sizeof(range), "%g to %g", param.Min(), param.Max());
        throw ToolError("value " + text + " of \"" + name + "\" is out of range (" + range + ")");
    }
    return {index, param.ToNormalized(value)};
}

void HostSession::LoadStateFile(const std::string& path)
{
    // The read is bounded by kMaxStateFileBytes before any check of its content.
    const std::string text = kestrune::ReadBoundedFile(path, kMaxStateFileBytes);
    if (!LooksLikeStateDocument(text))
    {
        throw ToolError(path + " is not a state document");
    }
    StateChunk chunk;
    chunk.PutStr(text);
    // The read must stop at the chunk's end and the plug-in must report the state as loaded;
    // anything less is refused.
    if (plugin_->DeserializeState(chunk, 0) != chunk.Size() || !plugin_->StateLoaded())
    {
        throw ToolError(path + " is not a state document");
    }
    // As a host adapter does after a restore: the controls show the restored values.
    plugin_->PushValuesToEditor();
}

std::string HostSession::StateDocument()
{
    StateChunk chunk;
    plugin_->SerializeState(chunk);
    std::string text;
    chunk.GetStr(text, 0);
    return text;
}

void HostSession::Process(AudioData& audio)
{
    const auto channels = audio.channels.size();
    long read = 0;
    long written = 0;
    Stream(
        static_cast<int>(channels), audio.Seconds(),
        [&](double* interleaved, int frames)
        {
            // The last block is cut to the frames left; once all are read it returns 0, which ends
            // Stream.
            const int n = static_cast<int>(std::min<long>(frames, audio.Frames() - read));
            for (int j = 0; j < n; ++j)
            {
                for (std::size_t c = 0; c < channels; ++c)
                {
                    interleaved[j * channels + c] = audio.channels[c][read + j];
                }
            }
            read += n;
            return n;
        },
        [&](const double* interleaved, int frames)
        {
            for (int j = 0; j < frames; ++j)
            {
                for (std::size_t c = 0; c < channels; ++c)
                {
                    // Writing back in place works because each block is read before it is written,
                    // and written never passes read.
                    audio.channels[c][written + j] = interleaved[j * channels + c];
                }
            }
            written += frames;
        });
}

long HostSession::Stream(int channels, double seconds, const BlockSource& source,
                         const BlockSink& sink)
{
    // Buffers are allocated once for the stream at the block size; neither the source nor the
    // block splitting ever asks for more.
    const auto block = static_cast<std::size_t>(blockFrames_);
    std::vector<double> interleaved(block * static_cast<std::size_t>(channels));
    std::vector<double> in0(block);
    std::vector<double> in1(block);
    std::vector<double> out0(block);
    std::vector<double> out1(block);
    ProgressBar progress(seconds);
    // Uses the plug-in's rate; 0 seconds gives 0 and no progress is shown.
    const double expectedFrames = seconds * plugin_->SampleRate();
    auto nextChange = automation_.begin();
    long done = 0;
    for (;;)
    {
        // Changes due by this frame reach the plug-in first; the block ends where the next one
        // is due, so each takes effect at its own frame.
        for (; nextChange != automation_.end() && nextChange->frame <= done; ++nextChange)
        {
            plugin_->SetParameterFromHost(nextChange->change.index, nextChange->change.normalised);
        }
        int n = blockFrames_;
        if (nextChange != automation_.end())
        {
            // After the loop above, every pending change lies beyond done, so n is at least 1:
            // with blocks of 512, done at 71680 and a change at 72000, n is 320.
            n = static_cast<int>(std::min<long>(n, nextChange->frame - done));
        }
        // The source may give fewer frames than asked; 0 or less ends the stream.
        n = source(interleaved.data(), n);
        if (n <= 0)
        {
            break;
        }
        for (int j = 0; j < n; ++j)
        {
            in0[j] = interleaved[static_cast<std::size_t>(j * channels)];
            // The mono configuration runs the second channel from a zeroed buffer.
            in1[j] = channels > 1 ? interleaved[static_cast<std::size_t>(j * channels + 1)] : 0.0;
        }
        double* inputs[2] = {in0.data(), in1.data()};
        double* outputs[2] = {out0.data(), out1.data()};
        {
            // The lock is held only while the block itself is processed.
            const auto lock = plugin_->LockPlugin();
            plugin_->ProcessBlock(inputs, outputs, n);
        }
        for (int j = 0; j < n; ++j)
        {
            interleaved[static_cast<std::size_t>(j * channels)] = out0[j];
            // A mono stream keeps only the first output.
            if (channels > 1)
            {
                interleaved[static_cast<std::size_t>(j * channels + 1)] = out1[j];
            }
        }
        // An empty sink is allowed; the processed block is then dropped.
        if (sink)
        {
            sink(interleaved.data(), n);
        }
        done += n;
        if (expectedFrames > 0.0)
        {
            // Capped at 1 because the audio may run longer than expected.
            progress.Show(std::min(1.0, static_cast<double>(done) / expectedFrames));
        }
    }
    return done;
}

nlohmann::ordered_json HostSession::Analysis(const AudioData& audio) const
{
    return Analysis(audio.sampleRateHz, audio.Frames());
}

nlohmann::ordered_json HostSession::Analysis(int sampleRateHz, long frames) const
{
    // The levels are whatever the engine holds after the last processed block.
    const AudioPlugin& engine = plugin_->Engine();
    nlohmann::ordered_json bands = nlohmann::ordered_json::array();
    for (int band = 0; band < kBandCount; ++band)
    {
        nlohmann::ordered_json entry;
        entry["band"] = band;
        entry["frequency"] = AudioPlugin::BandFrequencyHz(band);
        entry["levelDb"] = DbOrNull(LevelDb(engine.bandLevels[band]));
        entry["heldDb"] = DbOrNull(LevelDb(engine.heldLevels[band]));
        entry["gainDb"] = engine.bandGains[band];
        bands.push_back(entry);
    }
    nlohmann::ordered_json result;
    result["sampleRate"] = sampleRateHz;
    result["frames"] = frames;
    result["bands"] = bands;
    return result;
}

std::string HostSession::AnalysisText() const
{
    const AudioPlugin& engine = plugin_->Engine();
    std::string text = "band  frequency Hz   level dB    held dB    gain dB\n";
    auto db = [](double level)
    {
        const double value = LevelDb(level);
        char cell[32];
        if (std::isfinite(value))
        {
            // A width of 10 matches the header's columns; silent bands print -inf.
            std::snprintf(cell, sizeof(cell), "%10.2f", value);
        }
        else
        {
            std::snprintf(cell, sizeof(cell), "%10s", "-inf");
        }
        return std::string(cell);
    };
    for (int band = 0; band < kBandCount; ++band)
    {
        char line[128];
        // %12g prints the centre frequency in its shortest form within the column.
        std::snprintf(line, sizeof(line), "%4d  %12g %s %s %10.2f\n", band,
                      AudioPlugin::BandFrequencyHz(band), db(engine.bandLevels[band]).c_str(),
                      db(engine.heldLevels[band]).c_str(), engine.bandGains[band]);
        text += line;
    }
    return text;
}
