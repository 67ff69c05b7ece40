/*
 * POSIX side of output files. Open resolves the path and uses lstat to choose one of three ways to
 * write: duplicate standard output, open a non-regular file in place, or stage a temporary beside
 * the resolved target. The platform functions at the end do the writing, flushing, closing,
 * renaming and removing that the shared Commit and Discard call in order. SamePath and
 * ReadBoundedFile are separate helpers; SamePath reuses FollowLinks.
 */
#include "output/OutputFile.h"

#include "output/OutputFilePlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace kestrune
{

using platform::Fail;
using platform::FailErrno;

namespace
{

namespace fs = std::filesystem;

// Symlink chains longer than this are refused, as the kernel refuses them (ELOOP).
constexpr int kMaxLinkHops = 40;

// The file a symlink chain ends at, which need not exist yet.
std::string FollowLinks(const std::string& path)
{
    fs::path current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop)
    {
        std::error_code error;
        // symlink_status does not follow the last link. A missing name is not a symlink, so a
        // dangling chain stops at the name still to be created, e.g. out.wav -> takes/new.wav
        // returns takes/new.wav.
        if (!fs::is_symlink(fs::symlink_status(current, error)))
        {
            return current.string();
        }
        const fs::path next = fs::read_symlink(current, error);
        if (error)
        {
            FailErrno(path, error.value());
        }
        // A relative link target is relative to the link's folder, not the working directory:
        // a/out.wav -> b.wav resolves to a/b.wav.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    // Reached only after 40 links in a row, which also ends a cycle of links.
    FailErrno(path, ELOOP);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void RefuseInputs(const std::string& path, const std::vector<std::string>& inputs)
{
    struct stat out
    {
    };
    // stat follows links on both sides, and SameFile compares device and inode, so a symlink or
    // hard link to an input is caught too.
    if (stat(path.c_str(), &out) != 0)
    {
        return; // nothing there yet: it cannot be an input
    }
    for (const std::string& input : inputs)
    {
        struct stat in
        {
        };
        // "-" (standard input) and inputs that stat cannot find are skipped.
        if (!input.empty() && input != "-" && stat(input.c_str(), &in) == 0 && SameFile(in, out))
        {
            Fail(path, "it is the input file " + input + "; choose another name");
        }
    }
}

// Permission bits for a new file: 0666 less the process's umask, as open(O_CREAT) would give.
mode_t NewFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and restored at once; e.g. umask
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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
        // A duplicate, so that committing closes only the copy and the process's standard output
        // stays open; close-on-exec keeps it out of child processes.
        const int descriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
        {
            FailErrno("standard output", errno);
        }
        return OutputFile(path, descriptor, "", "");
    }
    // Checked on the path as given, before links are resolved.
    RefuseInputs(path, inputs);
    const std::string target = FollowLinks(path);
    struct stat existing
    {
    };
    // lstat on the end of the chain. ENOENT means a new file; any other error, such as permission
    // denied on a folder, is refused.
    const bool exists = lstat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
    {
        FailErrno(path, errno);
    }
    if (exists && S_ISDIR(existing.st_mode))
    {
        Fail(path, "it is a directory");
    }
    if (exists && !S_ISREG(existing.st_mode))
    {
        // A device, FIFO or socket: written where it is, nothing to stage.
        const int descriptor = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
        {
            FailErrno(path, errno);
        }
        // The target is set but the temporary is empty, so Seekable is false and Commit only
        // closes.
        return OutputFile(path, descriptor, target, "");
    }
    // Root may write any file: a file without write permission bits is refused for everyone.
    if (exists && (access(target.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0))
    {
        Fail(path, "the file is read-only");
    }
    const fs::path folder =
        fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path();
    std::string name = ".";
    name += fs::path(target).filename().string();
    name += ".XXXXXX";
    // e.g. target takes/out.wav gives takes/.out.wav.XXXXXX; mkostemp replaces the six X's.
    std::string temporary = (folder / name).string();
    // mkostemp creates the file exclusively under a random name: it never opens an existing
    // file or a planted symlink.
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
    {
        // A folder that does not exist fails here, with ENOENT.
        FailErrno(path, errno);
    }
    // Built before fchmod, so a throw below destroys it and deletes the temporary.
    OutputFile staged(path, descriptor, target, temporary);
    // mkostemp creates the file with mode 0600. An existing file's bits, special bits included
    // (07777), are copied; a new file gets the umask-based mode.
    const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();
    if (fchmod(descriptor, mode) != 0)
    {
        FailErrno(path, errno);
    }
    if (exists)
    {
        // Root replacing another user's file gives it back to that user; for anyone else
        // this fails harmlessly.
        [[maybe_unused]] const int ignored = fchown(descriptor, existing.st_uid, existing.st_gid);
    }
    return staged;
}

bool SamePath(const std::string& a, const std::string& b)
{
    if (a == "-" || b == "-")
    {
        return a == b;
    }
    std::error_code error;
    // Links are resolved first so a link and its target compare equal. weakly_canonical then
    // normalises "." and ".." even where the tail of the path does not exist yet.
    const fs::path first = fs::weakly_canonical(FollowLinks(a), error);
    const fs::path second = fs::weakly_canonical(FollowLinks(b), error);
    return !error && first == second;
}

std::string ReadBoundedFile(const std::string& path, std::size_t limit)
{
    const bool standardInput = path == "-";
    // Standard input is borrowed and never closed; a named file's descriptor is closed on every
    // exit below.
    const int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        throw FileError("cannot read " + path + ": " + std::strerror(errno));
    }
    struct stat info
    {
    };
    // If fstat fails, the file is read anyway.
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))
    {
        close(descriptor);
        throw FileError("cannot read " + path + ": it is a directory");
    }
    std::string text;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            const int error = errno;
            if (!standardInput)
            {
                close(descriptor);
            }
            throw FileError("cannot read " + path + ": " + std::strerror(error));
        }
        if (got == 0)
        {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after each append, so exactly `limit` bytes is accepted. With limit 10, an
        // 11-byte file is refused once its bytes are appended.
        if (text.size() > limit)
        {
            if (!standardInput)
            {
                close(descriptor);
            }
            throw FileError("cannot read " + path + ": it is larger than " + std::to_string(limit) +
                            " bytes");
        }
    }
    if (!standardInput)
    {
        close(descriptor);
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
        // write may take only part of the bytes (a pipe, a signal), so the loop advances by what
        // was written; EINTR retries the same bytes.
        const ssize_t written = write(descriptor, next, size);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            FailErrno(path, errno);
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

int FlushToDisk(int descriptor) noexcept
{
    return fsync(descriptor) == 0 ? 0 : errno;
}

int CloseDescriptor(int descriptor) noexcept
{
    return close(descriptor) == 0 ? 0 : errno;
}

std::string ReplaceWithTemporary(const std::string& temporary, const std::string& target)
{
    // The temporary sits in the target's folder, so this is a rename within one file system, which
    // replaces the target in one step.
    return rename(temporary.c_str(), target.c_str()) == 0 ? std::string() : std::strerror(errno);
}

void RemoveFile(const std::string& path) noexcept
{
    // The result is ignored: this runs on cleanup paths that must not throw.
    unlink(path.c_str());
}

} // namespace platform

} // namespace kestrune
