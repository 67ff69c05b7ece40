/*
 * Resolves the /proc/self/exe link; any error yields an empty path.
 */
#include "apps/aax-host/ProgramPath.h"

std::filesystem::path ProgramPath()
{
    std::error_code ignored;
    return std::filesystem::canonical("/proc/self/exe", ignored);
}
