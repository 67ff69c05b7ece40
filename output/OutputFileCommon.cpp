// The parts of output files that are the same on every platform.
#include "output/OutputFile.h"

#include "output/OutputFilePlatform.h"

#include <utility>

namespace kestrune
{

using platform::Fail;
using platform::FailErrno;

OutputFile::OutputFile(std::string path, int descriptor, std::string target, std::string temporary)
    : path_(std::move(path)), descriptor_(descriptor), target_(std::move(target)),
      temporary_(std::move(temporary))
{
}

// The moved-from object is left with descriptor -1 and no temporary, so its destructor neither
// closes the descriptor nor deletes the file this object now owns.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)),
      target_(std::move(other.target_)), temporary_(std::move(other.temporary_))
{
    // A moved-from std::string is not guaranteed to be empty, so it is cleared.
    other.temporary_.clear();
}

OutputFile::~OutputFile()
{
    // An output that was never committed, for example after an exception, closes its descriptor
    // and deletes its temporary; the path itself is untouched.
    Discard();
}

void OutputFile::Write(const void* bytes, std::size_t size)
{
    if (descriptor_ < 0)
    {
        Fail(path_, "the file is already closed");
    }
    platform::WriteAll(descriptor_, bytes, size, path_);
}

void OutputFile::Commit()
{
    if (descriptor_ < 0)
    {
        Fail(path_, "the file is already closed");
    }
    // Only a staged file is flushed; a direct output is just closed.
    const int flushError = temporary_.empty() ? 0 : platform::FlushToDisk(descriptor_);
    // descriptor_ is set to -1 before closing, so Discard and the destructor never close it a
    // second time.
    const int descriptor = std::exchange(descriptor_, -1);
    const int closeError = platform::CloseDescriptor(descriptor);
    if (flushError != 0 || closeError != 0)
    {
        Discard();
        // The flush error takes precedence in the message.
        FailErrno(path_, flushError != 0 ? flushError : closeError);
    }
    if (!temporary_.empty())
    {
        // The rename happens only after a successful flush and close, so the target holds either
        // its old bytes or all of the new ones.
        const std::string why = platform::ReplaceWithTemporary(temporary_, target_);
        if (!why.empty())
        {
            Discard();
            Fail(path_, why);
        }
    }
    // An empty temporary marks success: the renamed file now lives at the target, and the
    // destructor leaves it alone.
    temporary_.clear();
}

void OutputFile::Discard() noexcept
{
    if (descriptor_ >= 0)
    {
        platform::CloseDescriptor(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty())
    {
        platform::RemoveFile(temporary_);
        temporary_.clear();
    }
}

AudioAndStateOutputs OpenAudioAndStateOutputs(const std::string& audioPath,
                                              const std::string& statePath,
                                              const std::string& audioInput,
                                              const std::string& stateInput)
{
    if (!statePath.empty() && SamePath(audioPath, statePath))
    {
        throw FileError("the audio output and the state output name the same file " + audioPath);
    }
    // The audio may not land on either input; the state is checked only against the audio input,
    // so it may replace the file it was loaded from.
    AudioAndStateOutputs outputs{OutputFile::Open(audioPath, {audioInput, stateInput}), {}};
    if (!statePath.empty())
    {
        outputs.state.emplace(OutputFile::Open(statePath, {audioInput}));
    }
    return outputs;
}

} // namespace kestrune
