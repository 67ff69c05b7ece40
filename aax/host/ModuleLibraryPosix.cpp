/*
 * Opens modules with dlopen and looks entry points up by their plain names with dlsym.
 */
#include "aax/host/ModuleLibrary.h"

#include <dlfcn.h>

namespace kestrune
{

void* OpenModuleLibrary(const std::string& path, std::string* error)
{
    // RTLD_NOW resolves every symbol at load time, and RTLD_NODELETE keeps the code mapped after
    // dlclose.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr)
    {
        *error = dlerror();
    }
    return library;
}

void* ModuleEntryPoint(void* library, const char* name, int /*argumentBytes*/)
{
    return dlsym(library, name);
}

void* ModuleSymbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void CloseModuleLibrary(void* library)
{
    dlclose(library);
}

} // namespace kestrune
