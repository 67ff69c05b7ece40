// Output files on Windows: the same rules as elsewhere with the C runtime's descriptors. A staged
// file replaces the path with MoveFileEx; devices ("NUL", "CON", pipes) are written directly.
#include "output/OutputFile.h"

#include "output/OutputFilePlatform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

namespace kestrune
{

using platform::Fail;
using platform::FailErrno;

namespace
{

namespace fs = std::filesystem;

// How many random names are tried while each one already exists.
constexpr int kStagingAttempts = 100;

void RefuseInputs(const std::string& path, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs)
    {
        std::error_code error;
        // fs::equivalent reports an error when either path is missing; that counts as no match.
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
        // _O_EXCL makes creation fail with EEXIST when the name is taken, so an existing file is
        // never opened; only that error leads to another attempt.
        const int descriptor = _open(temporary->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                     _S_IREAD | _S_IWRITE);
        if (descriptor >= 0 || errno != EEXIST)
        {
            return descriptor;
        }
    }
    // errno is still EEXIST from the last attempt, which the caller puts in its message.
    return -1;
}

} // namespace

OutputFile OutputFile::Open(const std::string& path, const std::vector<std::string>& inputs)
{
    if (path.empty())
    {
        throw FileError("no output file given");
    }
    if (path == "-")
    {
        // A duplicate, so that committing closes only the copy.
        const int descriptor = _dup(_fileno(stdout));
        if (descriptor < 0)
        {
            FailErrno("standard output", errno);
        }
        // Binary mode stops the C runtime from translating newline bytes in the audio.
        _setmode(descriptor, _O_BINARY);
        return OutputFile(path, descriptor, "", "");
    }
    RefuseInputs(path, inputs);
    std::error_code error;
    // status follows links, so the type of a link's target decides. A missing path yields a
    // not-found status, and `error` is not consulted.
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
        // Written in place: the target is the path itself, and the temporary is empty.
        return OutputFile(path, descriptor, path, "");
    }
    if (fs::exists(existing) &&
        (existing.permissions() & fs::perms::owner_write) == fs::perms::none)
    {
        Fail(path, "the file is read-only");
    }
    std::string temporary;
    // Staged beside the path as given, without resolving links first.
    const int descriptor = CreateStagingFile(path, &temporary);
    if (descriptor < 0)
    {
        // errno comes from the last _open: EEXIST after every attempt collided, or the first other
        // error, such as ENOENT for a missing folder.
        FailErrno(path, errno);
    }
    return OutputFile(path, descriptor, path, temporary);
}

bool SamePath(const std::string& a, const std::string& b)
{
    if (a == "-" || b == "-")
    {
        return a == b;
    }
    std::error_code error;
    // The paths are normalised without resolving links first.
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
    // The directory check uses the path after opening it; standard input is not checked.
    if (!standardInput && fs::is_directory(path, error))
    {
        _close(descriptor);
        throw FileError("cannot read " + path + ": it is a directory");
    }
    std::string text;
    char buffer[65536];
    int got = 0;
    // Stops at end of file (0), on an error (-1), or once more than `limit` bytes are held.
    while ((got = _read(descriptor, buffer, sizeof buffer)) > 0)
    {
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > limit)
        {
            break;
        }
    }
    // Saved before _close can overwrite errno.
    const int readError = errno;
    if (!standardInput)
    {
        _close(descriptor);
    }
    if (got < 0)
    {
        throw FileError("cannot read " + path + ": " + std::strerror(readError));
    }
    // Tested after the close, so the descriptor is released on this path too.
    if (text.size() > limit)
    {
        throw FileError("cannot read " + path + ": it is larger than " + std::to_string(limit) +
                        " bytes");
    }
    return text;
}

namespace platform
{

void WriteAll(int descriptor, const void* bytes, std::size_t size, const std::string& path)
{
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        // Writes go in chunks of at most 1u << 30 = 1073741824 bytes, e.g. 3 GiB takes three
        // calls.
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

int FlushToDisk(int descriptor) noexcept
{
    return _commit(descriptor) == 0 ? 0 : errno;
}

int CloseDescriptor(int descriptor) noexcept
{
    return _close(descriptor) == 0 ? 0 : errno;
}

std::string ReplaceWithTemporary(const std::string& temporary, const std::string& target)
{
    if (MoveFileExA(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        return {};
    }
    // GetLastError's number is reported as is; it is not an errno value that strerror could
    // describe.
    return "cannot replace it (Windows error " + std::to_string(GetLastError()) + ")";
}

void RemoveFile(const std::string& path) noexcept
{
    // The result is ignored, as on the cleanup paths that call it.
    _unlink(path.c_str());
}

} // namespace platform

} // namespace kestrune
