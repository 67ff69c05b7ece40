// kestrune response OUT.png: the equaliser's combined magnitude response as a picture.

#include <memory>
#include <string>
#include <vector>

#include "apps/kestrune/Commands.h"
#include "apps/kestrune/ResponsePlot.h"
#include "session/AudioSession.h"
#include "session/SessionOptions.h"

namespace
{

// Filled in by CLI11 while the command line is parsed and read only when the command's work runs;
// an empty input means no audio file was given.
struct ResponseOptions
{
    std::string output;
    std::string input;
    SessionOptions session;
};

void RunResponse(const ResponseOptions& options)
{
    // Level bars are asked for only when an input file was given, since showLevels is passed as
    // !input.empty().
    const auto session = SessionAfterInput(options.session, options.input);
    const auto data = kestrune::CollectResponseData(session->Plugin(), !options.input.empty());
    kestrune::WriteResponsePicture(data, options.output, {options.session.stateFile});
}

} // namespace

void AddResponseCommand(CLI::App& app, CommandContext& context)
{
    // Held by shared_ptr so the parsed values outlive this function: the option bindings point
    // into it and the work lambda keeps its own copy of the pointer.
    auto options = std::make_shared<ResponseOptions>();
    CLI::App* command = app.add_subcommand(
        "response", "Plot the equaliser's magnitude response (20 Hz - 20 kHz) into a PNG file");
    command->add_option("OUT", options->output, "picture to write (PNG)")->required();
    AddSessionOptions(*command, options->session, kSessionBlock);
    command->add_option("--input", options->input,
                        "process this audio file first and draw its band levels as bars");
    SetCommandWork(*command, context, [options] { RunResponse(*options); });
}
