// Output files on Windows: the same rules as elsewhere with the C runtime's descriptors. A staged
// file replaces the path with MoveFileEx; devices ("NUL", "CON", pipes) are written directly.
#include "output/OutputFile.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

namespace output
{

namespace
{

namespace fs = std::filesystem;

constexpr int kStagingAttempts = 100;

[[noreturn]] void Fail(const std::string& path, const std::string& why)
{
    throw FileError("cannot write " + path + ": " + why);
}

[[noreturn]] void FailErrno(const std::string& path, int error)
{
    Fail(path, std::strerror(error));
}

void RefuseInputs(const std::string& path, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs)
    {
        std::error_code error;
        if (!input.empty() && input != "-" && fs::equivalent(path, input, error) && !error)
        {
            Fail(path, "it is the input file " + input + "; choose another name");
        }
    }
}

// A new file beside the target under a random name, created exclusively.
int CreateStagingFile(const fs::path& target, std::string* temporary)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::random_device random;
    for (int attempt = 0; attempt < kStagingAttempts; ++attempt)
    {
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        name += std::to_string(random());
        *temporary = (folder / name).string();
        const int descriptor = _open(temporary->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                     _S_IREAD | _S_IWRITE);
        if (descriptor >= 0 || errno != EEXIST)
        {
            return descriptor;
        }
    }
    return -1;
}

void WriteAll(int descriptor, const void* bytes, std::size_t size, const std::string& path)
{
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int written = _write(descriptor, next, chunk);
        if (written < 0)
        {
            FailErrno(path, errno);
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

OutputFile::OutputFile(std::string path, int descriptor, std::string target, std::string temporary)
    : path_(std::move(path)), descriptor_(descriptor), target_(std::move(target)),
      temporary_(std::move(temporary))
{
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)),
      target_(std::move(other.target_)), temporary_(std::move(other.temporary_))
{
    other.temporary_.clear();
}

OutputFile::~OutputFile()
{
    Discard();
}

OutputFile OutputFile::Open(const std::string& path, const std::vector<std::string>& inputs)
{
    if (path.empty())
    {
        throw FileError("no output file given");
    }
    if (path == "-")
    {
        const int descriptor = _dup(_fileno(stdout));
        if (descriptor < 0)
        {
            FailErrno("standard output", errno);
        }
        _setmode(descriptor, _O_BINARY);
        return OutputFile(path, descriptor, "", "");
    }
    RefuseInputs(path, inputs);
    std::error_code error;
    const fs::file_status existing = fs::status(path, error);
    if (fs::is_directory(existing))
    {
        Fail(path, "it is a directory");
    }
    if (fs::exists(existing) && !fs::is_regular_file(existing))
    {
        const int descriptor = _open(path.c_str(), _O_WRONLY | _O_BINARY);
        if (descriptor < 0)
        {
            FailErrno(path, errno);
        }
        return OutputFile(path, descriptor, path, "");
    }
    if (fs::exists(existing) &&
        (existing.permissions() & fs::perms::owner_write) == fs::perms::none)
    {
        Fail(path, "the file is read-only");
    }
    std::string temporary;
    const int descriptor = CreateStagingFile(path, &temporary);
    if (descriptor < 0)
    {
        FailErrno(path, errno);
    }
    return OutputFile(path, descriptor, path, temporary);
}

void OutputFile::Write(const void* bytes, std::size_t size)
{
    if (descriptor_ < 0)
    {
        Fail(path_, "the file is already closed");
    }
    WriteAll(descriptor_, bytes, size, path_);
}

void OutputFile::Commit()
{
    if (descriptor_ < 0)
    {
        Fail(path_, "the file is already closed");
    }
    const bool flushed = temporary_.empty() || _commit(descriptor_) == 0;
    const int flushError = errno;
    const int descriptor = std::exchange(descriptor_, -1);
    if (!flushed)
    {
        _close(descriptor);
        Discard();
        FailErrno(path_, flushError);
    }
    if (_close(descriptor) != 0)
    {
        const int closeError = errno;
        Discard();
        FailErrno(path_, closeError);
    }
    if (!temporary_.empty() && !MoveFileExA(temporary_.c_str(), target_.c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        Discard();
        Fail(path_, "cannot replace it (Windows error " + std::to_string(GetLastError()) + ")");
    }
    temporary_.clear();
}

void OutputFile::Discard() noexcept
{
    if (descriptor_ >= 0)
    {
        _close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty())
    {
        _unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool SamePath(const std::string& a, const std::string& b)
{
    if (a == "-" || b == "-")
    {
        return a == b;
    }
    std::error_code error;
    const fs::path first = fs::weakly_canonical(a, error);
    const fs::path second = fs::weakly_canonical(b, error);
    return !error && first == second;
}

std::string ReadBoundedFile(const std::string& path, std::size_t limit)
{
    const bool standardInput = path == "-";
    const int descriptor =
        standardInput ? _fileno(stdin) : _open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0)
    {
        throw FileError("cannot read " + path + ": " + std::strerror(errno));
    }
    std::error_code error;
    if (!standardInput && fs::is_directory(path, error))
    {
        _close(descriptor);
        throw FileError("cannot read " + path + ": it is a directory");
    }
    std::string text;
    char buffer[65536];
    int got = 0;
    while ((got = _read(descriptor, buffer, sizeof buffer)) > 0)
    {
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > limit)
        {
            break;
        }
    }
    const int readError = errno;
    if (!standardInput)
    {
        _close(descriptor);
    }
    if (got < 0)
    {
        throw FileError("cannot read " + path + ": " + std::strerror(readError));
    }
    if (text.size() > limit)
    {
        throw FileError("cannot read " + path + ": it is larger than " + std::to_string(limit) +
                        " bytes");
    }
    return text;
}

} // namespace output
