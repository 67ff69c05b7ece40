/*
 * Turns raw X pointer data into what the editor expects. X event state and button numbers become
 * modifiers and wheel notches. Two small state machines, fed with times in milliseconds, recognise
 * double-clicks and a pointer resting long enough to count as a hover.
 */
#include "graphics/x11/X11Input.h"

#include <X11/X.h>

#include <algorithm>
#include <cstdlib>

namespace kestrune
{

bool DoubleClickDetector::Press(unsigned long timeMs, int x, int y)
{
    // Server time wraps after 49 days; unsigned subtraction keeps the interval right across it.
    const bool isDouble = havePress && timeMs - lastTimeMs <= intervalMs &&
                          std::abs(x - lastX) <= maxDistancePx &&
                          std::abs(y - lastY) <= maxDistancePx;
    // A completed double-click clears havePress, so presses at 1000, 1300 and 1500 ms in one spot
    // give false, true, false.
    havePress = !isDouble;
    lastTimeMs = timeMs;
    lastX = x;
    lastY = y;
    return isDouble;
}

MouseMods ModsFromState(unsigned state, unsigned pressedButton, unsigned releasedButton)
{
    MouseMods mods;
    mods.left = (state & Button1Mask) != 0;
    mods.right = (state & Button3Mask) != 0;
    mods.shift = (state & ShiftMask) != 0;
    mods.control = (state & ControlMask) != 0;
    mods.alt = (state & Mod1Mask) != 0;
    // A press of button 3 with state 0 gives right true. A release of button 1 with Button1Mask
    // set gives left false.
    if (pressedButton == kButtonLeft)
    {
        mods.left = true;
    }
    if (pressedButton == kButtonRight)
    {
        mods.right = true;
    }
    if (releasedButton == kButtonLeft)
    {
        mods.left = false;
    }
    if (releasedButton == kButtonRight)
    {
        mods.right = false;
    }
    return mods;
}

int WheelNotches(unsigned button)
{
    if (button == kButtonWheelUp)
    {
        return 1;
    }
    if (button == kButtonWheelDown)
    {
        return -1;
    }
    return 0;
}

void HoverTimer::Arm(long nowMs, int x, int y)
{
    armed = true;
    sinceMs = nowMs;
    anchorX = x;
    anchorY = y;
}

void HoverTimer::PointerMoved(long nowMs, int x, int y)
{
    if (armed && (std::abs(x - anchorX) > kHoverSlopPx || std::abs(y - anchorY) > kHoverSlopPx))
    {
        // Re-arming moves the anchor to the new position, so slow drifting restarts the wait each
        // time it exceeds the slop.
        Arm(nowMs, x, y);
    }
}

bool HoverTimer::Fire(long nowMs)
{
    if (!armed || nowMs - sinceMs < kHoverTimeMs)
    {
        return false;
    }
    armed = false;
    return true;
}

long HoverTimer::MsUntilFire(long nowMs) const
{
    // Armed at 1000 and asked at 1250, it returns 150. Past 1400 it returns 0, and it returns -1
    // when unarmed.
    return armed ? std::max(0L, sinceMs + kHoverTimeMs - nowMs) : -1;
}

} // namespace kestrune
