/*
 * Asks Windows for the executable's path; failure, or a result that fills MAX_PATH and may be
 * truncated, yields an empty path.
 */
#include "apps/aax-host/ProgramPath.h"

#include <windows.h>

std::filesystem::path ProgramPath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
    {
        return {};
    }
    return std::filesystem::path(std::string(path, length));
}
