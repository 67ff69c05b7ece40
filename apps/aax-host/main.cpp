// kestrune-aax-host: plays an AAX host's part against the module. Loads it through its entry
// points, prints the description it registers and, given a file, runs it through an instance in
// the matching channel configuration with host-sized blocks, host parameter updates, a chunk
// round trip and, with --editor, the editor in a view container.

#include "aax/host/AaxHost.h"
#include "apps/aax-host/HostWindow.h"
#include "apps/aax-host/ProgramPath.h"
#include "output/OutputFile.h"
#include "output/SoundWriter.h"
#include "plugin/StateDocumentShape.h"

#include <CLI/CLI.hpp>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// One --set or --automate entry; atSeconds is filled only for timed entries.
struct Setting
{
    std::string name;
    std::string value;
    double atSeconds = 0.0;
};

struct Options
{
    std::string modulePath;
    std::string input;
    std::string output;
    // CLI11 limits this to 1–65536 frames.
    int blockFrames = 512;
    std::vector<std::string> sets;
    std::vector<std::string> automations;
    std::string stateFile;
    std::string saveStateFile;
    bool editor = false;
    double editorSeconds = 0.0; // 0: until the user closes the window
    std::string editorPicture;  // where the editor's last picture goes (PPM), if anywhere
    bool quiet = false;
};

// Writes the most significant byte first, so 0x41424344 becomes 'ABCD'. Bytes are copied as they
// are, printable or not.
std::string FourCCText(uint32_t code)
{
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        text += static_cast<char>((code >> shift) & 0xFFu);
    }
    return text + "'";
}

// The fallback covers values outside the enumerators listed.
const char* FieldKindText(AAX_EFieldKind kind)
{
    switch (kind)
    {
    case AAX_EFieldKind::AudioIn:
        return "audio-in";
    case AAX_EFieldKind::AudioOut:
        return "audio-out";
    case AAX_EFieldKind::BufferLength:
        return "buffer-length";
    case AAX_EFieldKind::PrivateData:
        return "private-data";
    case AAX_EFieldKind::Node:
        return "node";
    }
    return "?";
}

// Stem formats show their channel count, and the four identifier properties show hex plus their
// four characters. Every other property prints as a signed decimal.
std::string PropertyText(const AAX_SProperty& property)
{
    char text[64];
    const auto value = static_cast<uint32_t>(property.value);
    switch (property.id)
    {
    case AAX_eProperty_InputStemFormat:
    case AAX_eProperty_OutputStemFormat:
        std::snprintf(text, sizeof text, "0x%08" PRIX32 " (%d channels)", value,
                      AAX_StemChannelCount(value));
        return text;
    case AAX_eProperty_ManufacturerID:
    case AAX_eProperty_ProductID:
    case AAX_eProperty_PlugInID_Native:
    case AAX_eProperty_PlugInID_AudioSuite:
        std::snprintf(text, sizeof text, "0x%08" PRIX32 " ", value);
        return text + FourCCText(value);
    default:
        return std::to_string(property.value);
    }
}

// The layer version prints its high 32 bits, a dot, then its low 32 bits, so 0x0000000200000005
// prints as 2.5.
void PrintDescription(const kestrune::Module& module)
{
    const AAX_SCollectionRecord& description = module.Description();
    const uint64_t layer = module.SdkVersion();
    std::printf("layer version %u.%u\n", static_cast<unsigned>(layer >> 32),
                static_cast<unsigned>(layer & 0xFFFFFFFFu));
    for (const std::string& name : description.packageNames)
    {
        std::printf("package name \"%s\"\n", name.c_str());
    }
    for (const std::string& name : description.manufacturerNames)
    {
        std::printf("manufacturer \"%s\"\n", name.c_str());
    }
    std::printf("package version 0x%08X\n", description.packageVersion);
    for (const auto& [identifier, effect] : description.effects)
    {
        std::printf("effect \"%s\"\n", identifier.c_str());
        for (const std::string& name : effect.names)
        {
            std::printf("  name \"%s\"\n", name.c_str());
        }
        for (uint32_t category : effect.categories)
        {
            std::printf("  category %u\n", category);
        }
        for (const AAX_SProcRecord& proc : effect.procs)
        {
            std::printf("  factory %d\n", proc.procId);
        }
        // Components are numbered from 1 in registration order.
        int number = 0;
        for (const AAX_SComponentRecord& component : effect.components)
        {
            std::printf("  component %d\n", ++number);
            for (const AAX_SField& field : component.fields)
            {
                std::printf("    field %d %s", field.index, FieldKindText(field.kind));
                if (field.kind == AAX_EFieldKind::PrivateData)
                {
                    std::printf(" %u bytes", field.size);
                }
                if (field.kind == AAX_EFieldKind::Node)
                {
                    std::printf(" \"%s\" kind %u mask 0x%X", field.name.c_str(), field.nodeKind,
                                field.mask);
                }
                std::printf("\n");
            }
            for (const AAX_SProcessProc& proc : component.processProcs)
            {
                std::printf("    process procedure\n");
                for (const AAX_SProperty& property : proc.properties)
                {
                    std::printf("      property %u = %s\n", property.id,
                                PropertyText(property).c_str());
                }
            }
        }
    }
}

bool ParseSetting(const std::string& text, bool timed, Setting* setting, std::string* error)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
    {
        *error = "expected NAME=VALUE" + std::string(timed ? "@SECONDS" : "") + ": " + text;
        return false;
    }
    setting->name = text.substr(0, equals);
    setting->value = text.substr(equals + 1);
    if (timed)
    {
        const size_t at = setting->value.rfind('@');
        if (at == std::string::npos)
        {
            *error = "expected NAME=VALUE@SECONDS: " + text;
            return false;
        }
        const std::string time = setting->value.substr(at + 1);
        char* end = nullptr;
        setting->atSeconds = std::strtod(time.c_str(), &end);
        // The whole time text must parse as a finite, non-negative number, so "1.5s", "-1" and
        // "inf" are all rejected.
        if (time.empty() || *end != '\0' || !std::isfinite(setting->atSeconds) ||
            setting->atSeconds < 0.0)
        {
            *error = "not a time in seconds: " + text;
            return false;
        }
        setting->value = setting->value.substr(0, at);
    }
    return true;
}

// The parameter a setting names and its value, normalised: the value is a display text of the
// parameter or a real value. Changes nothing, so every setting is checked before processing.
AAX_IParameter* ResolveSetting(kestrune::Instance& instance, const Setting& setting,
                               double* normalized, std::string* error)
{
    // Looks the parameter up by display name, not by AAX identifier.
    AAX_IParameter* parameter = instance.FindParameterByName(setting.name);
    if (parameter == nullptr)
    {
        *error = "unknown parameter: " + setting.name;
        return nullptr;
    }
    // Display text is tried first. A number is accepted only when the parameter's own text
    // conversion refuses the value.
    if (!parameter->GetNormalizedValueFromString(setting.value.c_str(), normalized))
    {
        char* end = nullptr;
        const double real = std::strtod(setting.value.c_str(), &end);
        // strtod must consume the whole value; "3dB" is not taken as 3.
        if (end == setting.value.c_str() || *end != '\0' || !std::isfinite(real) ||
            !parameter->GetNormalizedValueFromDouble(real, normalized))
        {
            *error = "not a value of " + setting.name + ": " + setting.value;
            return nullptr;
        }
    }
    return parameter;
}

// Host update of a setting.
bool ApplySetting(kestrune::Instance& instance, const Setting& setting, std::string* error)
{
    double normalized = 0.0;
    AAX_IParameter* parameter = ResolveSetting(instance, setting, &normalized, error);
    if (parameter == nullptr)
    {
        return false;
    }
    // The host update addresses the parameter by its identifier.
    const AAX_Result result = instance.SetParameter(parameter->Identifier(), normalized);
    if (result != AAX_SUCCESS)
    {
        *error = "host update of " + setting.name + " failed: " + std::to_string(result);
        return false;
    }
    return true;
}

// Owns a libsndfile handle. get() is null when opening failed, and sf_strerror(nullptr) then gives
// the reason.
class SoundFile
{
public:
    SoundFile(const std::string& path, int mode, SF_INFO* info)
        : file_(sf_open(path.c_str(), mode, info))
    {
    }
    ~SoundFile()
    {
        if (file_ != nullptr)
        {
            sf_close(file_);
        }
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    SNDFILE* get() const { return file_; }

private:
    SNDFILE* file_;
};

int Fail(const std::string& message);

// The picture as a binary PPM (P6), staged like every other output.
int WritePicture(const HostPicture& picture, const std::string& path)
{
    // The header is "P6", the width and height, then 255. Each pixel follows as R, G and B bytes,
    // so 0x00FF8000 becomes FF 80 00.
    std::string bytes =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    bytes.reserve(bytes.size() + picture.pixels.size() * 3);
    for (const uint32_t pixel : picture.pixels)
    {
        bytes += static_cast<char>((pixel >> 16) & 0xFFu);
        bytes += static_cast<char>((pixel >> 8) & 0xFFu);
        bytes += static_cast<char>(pixel & 0xFFu);
    }
    kestrune::OutputFile file = kestrune::OutputFile::Open(path);
    file.Write(bytes);
    file.Commit();
    return 0;
}

// Shows the editor in a window of the host's own and wakes it up as a host's timer does, until
// the window is closed or the given time has passed; then, when asked, keeps what the window
// shows.
int ShowEditor(AAX_IEffectGUI& gui, const AAX_Point& size, double seconds,
               const std::string& picturePath)
{
    std::string error;
    // The window's client area takes the editor's view size, truncated to whole pixels.
    const std::unique_ptr<HostWindow> window = HostWindow::Open(
        static_cast<int>(size.horz), static_cast<int>(size.vert), "VantorKestrune", &error);
    if (window == nullptr)
    {
        return Fail(error);
    }
    kestrune::ViewContainer container(window->NativeId());
    // The child count printed next shows whether attaching the container placed the editor inside
    // the host's window.
    gui.SetViewContainer(&container);
    std::printf("editor opened in the host view: %d window(s) inside the host's\n",
                window->ChildWindowCount());
    std::fflush(stdout);
    using Clock = std::chrono::steady_clock;
    // With seconds at 0 this end time is never consulted, because the loop tests seconds <= 0
    // first.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // Each pass handles pending events, wakes the editor and sleeps 10 ms, so the editor is woken
    // at most about 100 times a second.
    while (window->HandleEvents() && (seconds <= 0.0 || Clock::now() < end))
    {
        gui.TimerWakeup();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    HostPicture picture;
    // The picture is read while the container is still attached. On failure the container is
    // detached before the error is reported.
    if (!picturePath.empty() && !window->CaptureChild(&picture))
    {
        gui.SetViewContainer(nullptr);
        return Fail("this host's window cannot read back the editor's picture");
    }
    gui.SetViewContainer(nullptr);
    std::printf("editor closed: %d window(s) inside the host's\n", window->ChildWindowCount());
    return picturePath.empty() ? 0 : WritePicture(picture, picturePath);
}

int RunEditor(const kestrune::Module& module, kestrune::Instance& instance, const Options& options)
{
    AAX_CreateEffectGUIProc factory = module.GuiFactory();
    // A missing factory and a factory that returns null both end as "no editor".
    std::unique_ptr<AAX_IEffectGUI> gui(factory != nullptr ? factory() : nullptr);
    if (gui == nullptr)
    {
        return Fail("the module made no editor");
    }
    // The editor is tied to this instance's effect and is uninitialised after ShowEditor, whatever
    // its status.
    gui->Initialize(instance.Effect());
    AAX_Point size;
    gui->GetViewSize(&size);
    std::printf("editor %g x %g\n", static_cast<double>(size.horz), static_cast<double>(size.vert));
    const int status = ShowEditor(*gui, size, options.editorSeconds, options.editorPicture);
    gui->Uninitialize();
    return status;
}

int Fail(const std::string& message)
{
    // Prefixes the program name, writes to stderr and gives exit status 1.
    std::fprintf(stderr, "kestrune-aax-host: %s\n", message.c_str());
    return 1;
}

// What a host does with a new instance before its first block: every parameter announced,
// then the --state document applied as the chunk and the --set values as host updates. 0, or
// the exit status after a reported failure.
int ApplyStartSettings(const Options& options, kestrune::Instance& instance)
{
    // The order matters: the state chunk overrides the announced values, and each --set then
    // overrides the state, in command-line order.
    instance.AnnounceAllParameters();
    if (!options.stateFile.empty())
    {
        // The read is bounded by kMaxStateFileBytes, and the text is checked before it is framed
        // as chunk data.
        const std::string text = kestrune::ReadBoundedFile(options.stateFile, kMaxStateFileBytes);
        if (!LooksLikeStateDocument(text))
        {
            return Fail(options.stateFile + " is not a state document");
        }
        if (instance.ApplyChunk(FrameStateDocument(text)) != AAX_SUCCESS)
        {
            return Fail("cannot apply state " + options.stateFile);
        }
    }
    std::string error;
    for (const std::string& text : options.sets)
    {
        Setting setting;
        if (!ParseSetting(text, false, &setting, &error) ||
            !ApplySetting(instance, setting, &error))
        {
            return Fail(error);
        }
    }
    return 0;
}

// The editor of a stereo instance with the --state and --set values, without processing.
int EditorOnly(const Options& options, const kestrune::Module& module)
{
    // With no input file there is no rate or channel count, so the editor runs on a stereo
    // component at 44100 Hz.
    const AAX_SComponentRecord* component = module.ComponentForChannels(2);
    if (component == nullptr)
    {
        return Fail("no stereo component");
    }
    kestrune::Instance instance(module, *component, 44100.0f);
    if (instance.Effect() == nullptr || instance.Initialize() != AAX_SUCCESS)
    {
        return Fail("the module's instance did not initialise");
    }
    if (const int status = ApplyStartSettings(options, instance); status != 0)
    {
        return status;
    }
    return RunEditor(module, instance, options);
}

int ProcessFile(const Options& options, const kestrune::Module& module)
{
    SF_INFO inputInfo{};
    SoundFile input(options.input, SFM_READ, &inputInfo);
    if (input.get() == nullptr)
    {
        return Fail("cannot read " + options.input + ": " + sf_strerror(nullptr));
    }
    const int channels = inputInfo.channels;
    // The component is chosen by the file's channel count; a file with a count no component
    // declares fails here.
    const AAX_SComponentRecord* component = module.ComponentForChannels(channels);
    if (component == nullptr)
    {
        return Fail("no component for " + std::to_string(channels) + " channels");
    }
    kestrune::Instance instance(module, *component, static_cast<float>(inputInfo.samplerate));
    if (instance.Effect() == nullptr || instance.Initialize() != AAX_SUCCESS)
    {
        return Fail("the module's instance did not initialise");
    }
    if (const int status = ApplyStartSettings(options, instance); status != 0)
    {
        return status;
    }
    std::string error;
    std::vector<Setting> automations;
    for (const std::string& text : options.automations)
    {
        Setting setting;
        double normalized = 0.0;
        // Every automation is parsed and resolved before any output is opened or any block is
        // rendered, so a bad entry stops the run early.
        if (!ParseSetting(text, true, &setting, &error) ||
            ResolveSetting(instance, setting, &normalized, &error) == nullptr)
        {
            return Fail(error);
        }
        automations.push_back(setting);
    }
    // A stable sort keeps entries with equal times in command-line order.
    std::stable_sort(automations.begin(), automations.end(),
                     [](const Setting& a, const Setting& b) { return a.atSeconds < b.atSeconds; });

    // Both outputs are checked and opened before the first block; they are committed together
    // at the end, so a failure anywhere leaves neither behind.
    auto [audioFile, stateFile] = kestrune::OpenAudioAndStateOutputs(
        options.output, options.saveStateFile, options.input, options.stateFile);
    kestrune::SoundWriter output(audioFile, inputInfo);
    const int block = options.blockFrames;
    const auto channelCount = static_cast<size_t>(channels);
    std::vector<float> interleaved(static_cast<size_t>(block) * channelCount);
    // The plug-in gets planar buffers of one block per channel. They are never resized, so the
    // pointer arrays below stay valid.
    std::vector<std::vector<float>> in(channelCount,
                                       std::vector<float>(static_cast<size_t>(block)));
    std::vector<std::vector<float>> out(channelCount,
                                        std::vector<float>(static_cast<size_t>(block)));
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    for (size_t c = 0; c < channelCount; ++c)
    {
        inPointers.push_back(in[c].data());
        outPointers.push_back(out[c].data());
    }
    size_t nextAutomation = 0;
    int64_t framesDone = 0;
    for (;;)
    {
        // Reads up to one block of interleaved frames; zero at the end of the file, or an error,
        // ends the loop.
        const sf_count_t got = sf_readf_float(input.get(), interleaved.data(), block);
        if (got <= 0)
        {
            break;
        }
        const int64_t blockEnd = framesDone + got;
        // An automation applies before the block containing its frame, not at the exact sample. At
        // 44100 Hz with 512-frame blocks, 0.02 s is frame 882, which is below 1024, so it applies
        // before the second block.
        while (nextAutomation < automations.size() &&
               automations[nextAutomation].atSeconds * inputInfo.samplerate < blockEnd)
        {
            if (!ApplySetting(instance, automations[nextAutomation++], &error))
            {
                return Fail(error);
            }
        }
        for (size_t c = 0; c < channelCount; ++c)
        {
            // De-interleaves the frames that were read and fills the rest of the block with zeros.
            for (sf_count_t i = 0; i < block; ++i)
            {
                // The host's blocks keep their size: the last one is filled with silence.
                in[c][static_cast<size_t>(i)] =
                    i < got ? interleaved[static_cast<size_t>(i) * channelCount + c] : 0.0f;
            }
        }
        instance.Render(inPointers.data(), outPointers.data(), block);
        for (size_t c = 0; c < channelCount; ++c)
        {
            // Only the frames actually read are written back, so the output has exactly the
            // input's length.
            for (sf_count_t i = 0; i < got; ++i)
            {
                interleaved[static_cast<size_t>(i) * channelCount + c] =
                    out[c][static_cast<size_t>(i)];
            }
        }
        output.Write(interleaved.data(), got);
        framesDone = blockEnd;
    }
    output.Close();
    if (!options.quiet)
    {
        std::printf("rendered %" PRId64 " frames, %d channels, blocks of %d\n", framesDone,
                    channels, block);
    }

    AAX_Result result = AAX_SUCCESS;
    // Round trip: the chunk of the processed instance is compared with a fresh instance, applied
    // to it, then compared again.
    const std::vector<char> chunk = instance.TakeChunk(&result);
    if (result != AAX_SUCCESS)
    {
        return Fail("taking the chunk failed: " + std::to_string(result));
    }
    kestrune::Instance restored(module, *component, static_cast<float>(inputInfo.samplerate));
    bool equalBefore = true;
    // These start values are printed only if every call below succeeds and writes its answer.
    bool equalAfter = false;
    if (restored.Effect() == nullptr || restored.Initialize() != AAX_SUCCESS ||
        restored.CompareChunk(chunk, &equalBefore) != AAX_SUCCESS ||
        restored.ApplyChunk(chunk) != AAX_SUCCESS ||
        restored.CompareChunk(chunk, &equalAfter) != AAX_SUCCESS)
    {
        return Fail("applying the chunk to a second instance failed");
    }
    if (!options.quiet)
    {
        std::printf("chunk %zu bytes; fresh instance equal before %s, after applying %s\n",
                    chunk.size(), equalBefore ? "yes" : "no", equalAfter ? "yes" : "no");
    }
    if (stateFile)
    {
        // The state document comes from the same chunk the round trip used.
        stateFile->Write(StateDocumentText(chunk));
    }
    // Audio is committed before state; any failure earlier has returned without committing either.
    audioFile.Commit();
    if (stateFile)
    {
        stateFile->Commit();
    }
    if (options.editor)
    {
        // The editor opens on the processed instance after both files are committed.
        return RunEditor(module, instance, options);
    }
    return 0;
}

std::string DefaultModulePath(const char* argv0)
{
    // Goes two directories up from the program's file, then into aax, so /opt/k/bin/host resolves
    // into /opt/k/aax/. argv[0], possibly relative, serves when the platform gives no path.
    const std::filesystem::path self = ProgramPath();
    const std::filesystem::path base = self.empty() ? std::filesystem::path(argv0) : self;
    return (base.parent_path().parent_path() / "aax" / "VantorKestrune.aaxplugin").string();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Computed before parsing, so --module overrides it and the help shows it as the default.
    options.modulePath = DefaultModulePath(argv[0]);
    CLI::App app{"Plays an AAX host's part against the VantorKestrune module"};
    // Paths such as /tmp/in.wav are files here, also on Windows (and under Wine).
    app.allow_windows_style_options(false);
    app.add_option("--module", options.modulePath, "The module to load")->capture_default_str();
    app.add_option("input", options.input,
                   "Audio file to run through an instance (mono or stereo)");
    app.add_option("output", options.output, "Where the processed audio goes");
    app.add_option("--block", options.blockFrames, "Frames per host block")
        ->capture_default_str()
        ->check(CLI::Range(1, 65536));
    app.add_option("--set", options.sets, "Host update before the first block: \"NAME=VALUE\"");
    app.add_option("--automate", options.automations,
                   "Host update during playback: \"NAME=VALUE@SECONDS\"");
    app.add_option("--state", options.stateFile, "State document applied as the chunk first");
    app.add_option("--save-state", options.saveStateFile, "Write the chunk's state document");
    app.add_flag("--editor", options.editor,
                 "Show the editor in a window of the host's own until it is closed");
    app.add_option("--editor-seconds", options.editorSeconds,
                   "Close the editor window after this many seconds (0: when the user closes it)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--editor-picture", options.editorPicture,
                   "With --editor: write what the editor window shows when it closes (PPM)");
    app.add_flag("--quiet", options.quiet, "Print nothing but errors");
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        // CLI11 prints the help or the error; help exits with 0 and any parse error with 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // Input and output come together. With neither, the program only prints the description, or
    // shows the editor with --editor.
    if (options.input.empty() != options.output.empty())
    {
        std::fprintf(stderr, "kestrune-aax-host: give both an input and an output file\n");
        return 2;
    }

    std::string error;
    int status = 0;
    {
        // The inner scope ends the module, running ACFShutdown, before stdout is flushed. Every
        // Instance is a local of the calls made here, so it is gone before the module.
        const std::unique_ptr<kestrune::Module> module =
            kestrune::Module::Load(options.modulePath, &error);
        if (module == nullptr)
        {
            return Fail(error);
        }
        if (!options.quiet)
        {
            PrintDescription(*module);
        }
        if (!options.input.empty())
        {
            try
            {
                // A FileError from reading or writing files is reported like any other failure,
                // with status 1.
                status = ProcessFile(options, *module);
            }
            catch (const kestrune::FileError& fileError)
            {
                status = Fail(fileError.what());
            }
        }
        else if (options.editor)
        {
            try
            {
                status = EditorOnly(options, *module);
            }
            catch (const kestrune::FileError& fileError)
            {
                status = Fail(fileError.what());
            }
        }
    }
    std::fflush(stdout);
    return status;
}
