/*
 * Installs a process-wide Xlib error handler that records only errors of the trapped display. One
 * global mutex is held from constructor to destructor, so traps never overlap.
 */
#include "graphics/x11/X11Errors.h"

#include <mutex>

namespace kestrune
{
namespace
{

std::mutex gTrapMutex;
Display* gTrappedDisplay = nullptr;
bool gTrapCaught = false;
XErrorHandler gPreviousHandler = nullptr;

int TrapHandler(Display* display, XErrorEvent* /*error*/)
{
    if (display == gTrappedDisplay)
    {
        gTrapCaught = true;
    }
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* displayIn) : display(displayIn)
{
    gTrapMutex.lock();
    // Syncing before the handler is installed sends errors of earlier requests to the previous
    // handler.
    XSync(display, False);
    gTrappedDisplay = display;
    gTrapCaught = false;
    gPreviousHandler = XSetErrorHandler(TrapHandler);
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(display, False);
    XSetErrorHandler(gPreviousHandler);
    gTrappedDisplay = nullptr;
    gTrapMutex.unlock();
}

bool X11ErrorTrap::Caught()
{
    XSync(display, False);
    return gTrapCaught;
}

void InitXThreadsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

} // namespace kestrune
