#pragma once

#include <filesystem>

// The running program's own file; empty when the platform does not say.
std::filesystem::path ProgramPath();
