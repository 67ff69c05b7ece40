// On Windows the editor opens as a child of the HWND the host's view container gives.
#include "aax/module/ModuleWindowSystem.h"

#include "graphics/win32/IGraphicsWin.h"

void UseModuleWindowSystem()
{
    UseWin32Graphics();
}
