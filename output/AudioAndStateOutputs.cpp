/*
 * Opens the audio output and, when a state path is given, the state output, after refusing a pair
 * that resolves to one file. Nothing is opened when that check fails.
 */
#include "output/OutputFile.h"

namespace output
{

AudioAndStateOutputs OpenAudioAndStateOutputs(const std::string& audioPath,
                                              const std::string& statePath,
                                              const std::string& audioInput,
                                              const std::string& stateInput)
{
    if (!statePath.empty() && SamePath(audioPath, statePath))
    {
        throw FileError("the audio output and the state output name the same file " + audioPath);
    }
    // Audio is opened first. If the state open below throws, the local `outputs` is destroyed, and
    // the audio OutputFile deletes its staged temporary.
    AudioAndStateOutputs outputs{OutputFile::Open(audioPath, {audioInput, stateInput}), {}};
    if (!statePath.empty())
    {
        outputs.state.emplace(OutputFile::Open(statePath, {audioInput}));
    }
    return outputs;
}

} // namespace output
