#pragma once

// The platform's loader for the host's side: a plug-in module opened as a shared library and
// its entry points found by the names the platform exports them under.

#include <string>

namespace kestrune
{

// The module's handle, or null with the loader's reason in *error.
void* OpenModuleLibrary(const std::string& path, std::string* error);
// An exported function by its C name and the bytes of its arguments: 32-bit Windows exports
// the component entry points under stdcall names ("_ACFStartup@4"), other platforms as named.
void* ModuleEntryPoint(void* library, const char* name, int argumentBytes);
void* ModuleSymbol(void* library, const char* name);
void CloseModuleLibrary(void* library);

} // namespace kestrune
