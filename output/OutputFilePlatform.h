#pragma once

// What output files need from the platform (OutputFile.cpp on POSIX systems,
// win32/OutputFileWin.cpp on Windows); OutputFileCommon.cpp builds the rest on it. Private to
// the output library.

#include "output/OutputFile.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace kestrune::platform
{

[[noreturn]] inline void Fail(const std::string& path, const std::string& why)
{
    throw FileError("cannot write " + path + ": " + why);
}

[[noreturn]] inline void FailErrno(const std::string& path, int error)
{
    Fail(path, std::strerror(error));
}

// Writes all of `bytes`; a FileError naming `path` on a write error.
void WriteAll(int descriptor, const void* bytes, std::size_t size, const std::string& path);
// Gets the written bytes to the disk: 0, or the error number (a full disk may only show here).
int FlushToDisk(int descriptor) noexcept;
// Closes the descriptor: 0, or the error number.
int CloseDescriptor(int descriptor) noexcept;
// Puts the staged temporary in place of the target: empty, or why it failed.
std::string ReplaceWithTemporary(const std::string& temporary, const std::string& target);
void RemoveFile(const std::string& path) noexcept;

} // namespace kestrune::platform
