// On Windows the fonts are resources of the module (win32/ModuleResources.rc.in), found through
// the module's instance handle.
#include "resources/ModuleResources.h"

#include <windows.h>

namespace kestrune
{

bool FindModuleResource(const void* moduleHandle, int number, int type, ResourceBytes& out)
{
    // Resource functions take the handle as a non-const HMODULE; they do not change the module.
    auto* module = static_cast<HMODULE>(const_cast<void*>(moduleHandle));
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(number), MAKEINTRESOURCEA(type));
    if (resource == nullptr)
    {
        return false;
    }
    HGLOBAL loaded = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr || size == 0)
    {
        return false;
    }
    out.data = static_cast<const unsigned char*>(bytes);
    out.size = size;
    return true;
}

} // namespace kestrune
