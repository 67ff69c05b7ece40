/*
 * Loads modules with LoadLibraryA and finds exports with GetProcAddress. On 32-bit Windows, entry
 * points are looked up under their stdcall-decorated names.
 */
#include "aax/host/ModuleLibrary.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace kestrune
{

namespace
{
// GetProcAddress hands out FARPROC, a function pointer; the host casts it back to the entry
// point's own type.
void* AsPointer(FARPROC proc)
{
    void* pointer = nullptr;
    static_assert(sizeof pointer == sizeof proc);
    // Copying the bytes avoids a direct cast between function and object pointers; the assertion
    // guarantees both pointers have the same size.
    std::memcpy(&pointer, &proc, sizeof pointer);
    return pointer;
}
} // namespace

void* OpenModuleLibrary(const std::string& path, std::string* error)
{
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr)
    {
        *error = "Windows error " + std::to_string(GetLastError());
    }
    return static_cast<void*>(library);
}

void* ModuleEntryPoint(void* library, const char* name, int argumentBytes)
{
#if defined(_WIN64)
    static_cast<void>(argumentBytes);
    return ModuleSymbol(library, name);
#else
    char decorated[128];
    // For example, ACFGetClassFactory with 16 argument bytes becomes _ACFGetClassFactory@16. A
    // name too long for 128 bytes is truncated by snprintf.
    std::snprintf(decorated, sizeof decorated, "_%s@%d", name, argumentBytes);
    return ModuleSymbol(library, decorated);
#endif
}

void* ModuleSymbol(void* library, const char* name)
{
    return AsPointer(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseModuleLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace kestrune
