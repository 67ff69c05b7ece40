// The module's load notification: keeps the module's instance handle, through which editors
// register their window class and find their fonts, and readies the drawing library.
#include "framework/ModuleInstance.h"

#include <windows.h>

// A cairo built as a DLL initialises its mutexes in its own DllMain. Linked statically into the
// module it has none, and its first font face would wait forever on a critical section that was
// never initialised; the module does what that DllMain would.
extern "C" void _cairo_mutex_initialize(void);
extern "C" void _cairo_mutex_finalize(void);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    switch (reason)
    {
    case DLL_PROCESS_ATTACH:
        SetModuleInstance(instance);
        _cairo_mutex_initialize();
        DisableThreadLibraryCalls(instance);
        break;
    case DLL_PROCESS_DETACH:
        // At process exit (reserved not null) other threads are gone mid-call; leave the
        // mutexes to the process's end.
        if (reserved == nullptr)
        {
            _cairo_mutex_finalize();
        }
        SetModuleInstance(nullptr);
        break;
    default:
        break;
    }
    return TRUE;
}
