/*
 * Implements the editor controls' base behaviour: each control keeps an atomic normalised value
 * plus redraw flags, and every change runs through MarkDirty. User input (drag, wheel, double
 * click, ApplyUserValue) changes the value and calls MarkDirty(true), which clamps the value,
 * marks the control for redraw, sends the clamped value to the plug-in through SetParameterFromGUI
 * and hands it to the owning graphics for that parameter. Values coming from the parameter
 * (UpdateFromParameter, UpdateAuxFromParameter) use MarkDirty(false), so they are not sent back.
 * After drawing, MarkClean moves the pending bit into the dirty bit.
 */
#include "graphics/IControl.h"

#include "framework/IPlugBase.h"
#include "framework/IPlugParameter.h"
#include "graphics/IGraphics.h"

#include <algorithm>
#include <cstring>

void TextStyle::SetFontName(const char* name)
{
    // Zeroing the whole buffer first keeps the copy terminated, and leaves an empty name for a
    // null pointer.
    std::memset(fontName, 0, sizeof(fontName));
    if (name)
    {
        // Longer names are cut to the buffer size minus one; the last byte stays zero.
        std::strncpy(fontName, name, sizeof(fontName) - 1);
    }
}

IControl::IControl(IPlugBase* owner, const Rect& rect, int parameterIndex)
    : plug(owner), drawRect(rect), targetRect(rect), paramIndex(parameterIndex)
{
}

IControl::~IControl() = default;

void IControl::HandleMouseDown(int, int, MouseMods mods)
{
    if (mods.right)
    {
        PromptForValue();
    }
}

void IControl::HandleMouseUp(int, int, MouseMods) {}

void IControl::HandleMouseDrag(int, int, int, int, MouseMods) {}

void IControl::HandleDoubleClick(int, int, MouseMods)
{
    // A negative default means no parameter value has arrived yet, so the double click does
    // nothing.
    const double restored = defaultValue.load();
    if (restored >= 0.0)
    {
        value.store(restored);
        MarkDirty(true);
    }
}

void IControl::HandleMouseWheel(int, int, MouseMods, int) {}

bool IControl::HandleKeyDown(int, int, int)
{
    return false;
}

void IControl::HandleMouseOver(int, int, MouseMods) {}

void IControl::HandleMouseOut() {}

void IControl::HandleScaleChange(double) {}

void IControl::UpdateFromParameter(double normalised)
{
    // The first value a control receives becomes its double-click default.
    if (defaultValue.load() < 0.0)
    {
        defaultValue.store(normalised);
        value.store(normalised);
    }
    // On the first value, the stores above make this comparison true, so that value is stored
    // without being marked for redraw.
    if (value.load() == normalised)
    {
        return;
    }
    value.store(normalised);
    // False because the value came from the parameter; sending it back would report the host's own
    // change to it.
    MarkDirty(false);
    SetRedrawPending();
}

void IControl::ApplyUserValue(double normalised)
{
    if (value.load() == normalised)
    {
        return;
    }
    value.store(normalised);
    MarkDirty(true);
    SetRedrawPending();
}

void IControl::AcceptEnteredText(const char*) {}

void IControl::SetHidden(bool hide)
{
    hidden.store(hide);
    SetRedrawPending();
    MarkDirty(false);
}

void IControl::SetGrayed(bool gray)
{
    grayed.store(gray);
    MarkDirty(false);
}

bool IControl::HitTest(int x, int y)
{
    // An empty target area is never hit, even at its own corner.
    return !targetRect.IsEmpty() && targetRect.Contains(x, y);
}

void IControl::MarkDirty(bool pushToParameter)
{
    // Clamping runs first, so the plug-in and the graphics both receive the clamped value.
    MarkForRedraw();
    if (pushToParameter && plug && paramIndex >= 0)
    {
        plug->SetParameterFromGUI(paramIndex, value.load());
    }
    if (paramIndex >= 0 && owningGraphics)
    {
        owningGraphics->UpdateControlsForParameter(paramIndex, value.load(), true);
    }
}

// The audio thread calls this for every control after every block. While no frame is drawn the
// control is already marked and its value already clamped, so the locked writes are skipped:
// storing the same value or setting set bits again changes nothing the editor can see (a frame
// drawn since clears the pending bit, and then the bits are set here again).
void IControl::MarkForRedraw() noexcept
{
    const double current = value.load();
    // Written so that a NaN value is replaced by clampHigh rather than kept.
    const double clamped = clampLow > current ? clampLow : std::min(clampHigh, current);
    // Example with clamp 0 to 1: a value of 1.2 is stored as 1.0, while 0.5 causes no store.
    if (!(clamped == current))
    {
        value.store(clamped);
    }
    constexpr unsigned kMarked = kDirty | kRedrawPending;
    if ((redrawFlags.load() & kMarked) != kMarked)
    {
        redrawFlags.fetch_or(kMarked);
    }
}

void IControl::MarkClean()
{
    // dirty = redrawPending, redrawPending = false, as one step.
    unsigned flags = redrawFlags.load();
    // On failure, compare_exchange_weak reloads flags, so the loop retries until nothing changed
    // between the read and the write. Both bits set gives kDirty; only kDirty set gives 0.
    while (!redrawFlags.compare_exchange_weak(flags, (flags & kRedrawPending) ? kDirty : 0u))
    {
    }
}

bool IControl::IsMarkedDirty()
{
    return (redrawFlags.load() & kDirty) != 0;
}

void IControl::IdleTick() {}

void IControl::UpdateAuxFromParameter(int auxIndex, double normalised)
{
    // An index outside the bindings is ignored.
    if (auxIndex < 0 || auxIndex >= AuxBindingCount())
    {
        return;
    }
    AuxBinding& binding = auxBindings[static_cast<size_t>(auxIndex)];
    if (binding.value.load() != normalised)
    {
        binding.value.store(normalised);
        MarkDirty(false);
        SetRedrawPending();
    }
}

void IControl::MoveTo(int x, int y)
{
    // Width and height are kept, and the target area is reset to the new draw area.
    drawRect = Rect(x, y, x + drawRect.Width(), y + drawRect.Height());
    targetRect = drawRect;
}

int IControl::AuxIndexOf(int parameterIndex) const
{
    // Linear search that returns the first binding for the parameter, or -1.
    for (size_t i = 0; i < auxBindings.size(); ++i)
    {
        if (auxBindings[i].paramIndex == parameterIndex)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int IControl::AddAuxBinding(int parameterIndex)
{
    // Duplicates are appended again; the graphics indexes this control under the parameter so that
    // its updates reach it.
    auxBindings.emplace_back(parameterIndex);
    if (owningGraphics)
    {
        owningGraphics->IndexControlForParameter(listIndex, parameterIndex);
    }
    return AuxBindingCount() - 1;
}

double IControl::AuxValue(int auxIndex) const
{
    if (auxIndex < 0 || auxIndex >= AuxBindingCount())
    {
        // -1.0 lies outside the normalised range, so callers can tell an unknown index apart.
        return -1.0;
    }
    return auxBindings[static_cast<size_t>(auxIndex)].value.load();
}

void IControl::SetClamp(double low, double high)
{
    // The new bounds apply at the next MarkForRedraw; the current value is not clamped here.
    clampLow = low;
    clampHigh = high;
}

namespace
{

// The anchor through the centre of the source rectangle, computed in single precision and
// truncated, so an odd width or height ends up one pixel smaller.
Rect CentredAnchor(const Rect& source)
{
    // Example: source (0,0,5,5) gives cx 2.5 and hw 2.5, which truncate to 2 and 2, so the anchor
    // is (0,0,4,4).
    const float cx = static_cast<float>(source.left + source.right) * 0.5f;
    const float cy = static_cast<float>(source.top + source.bottom) * 0.5f;
    const float hw = static_cast<float>(source.right - source.left) * 0.5f;
    const float hh = static_cast<float>(source.bottom - source.top) * 0.5f;
    const int x = static_cast<int>(cx);
    const int y = static_cast<int>(cy);
    const int w = static_cast<int>(hw);
    const int h = static_cast<int>(hh);
    return Rect(x - w, y - h, x + w, y + h);
}

} // namespace

void IControl::PromptForValue()
{
    // Without a bound parameter, an owner or graphics, or with prompting disabled, nothing is
    // shown.
    if (paramIndex < 0 || promptDisabled || !plug || !owningGraphics)
    {
        return;
    }
    IPlugParameter* parameter = plug->Param(paramIndex);
    if (!parameter)
    {
        return;
    }
    // Parameters with display texts anchor on the whole draw area; the others use the centred
    // anchor.
    const Rect anchor = parameter->DisplayTextCount() > 0 ? drawRect : CentredAnchor(drawRect);
    owningGraphics->PromptForParameter(this, parameter, &anchor);
    SetRedrawPending();
}

void IControl::PromptForValueIn(const Rect& area)
{
    if (paramIndex < 0 || promptDisabled || !plug || !owningGraphics)
    {
        return;
    }
    IPlugParameter* parameter = plug->Param(paramIndex);
    if (!parameter)
    {
        return;
    }
    const Rect anchor = CentredAnchor(area);
    owningGraphics->PromptForParameter(this, parameter, &anchor);
    SetRedrawPending();
}

IKnobControl::IKnobControl(IPlugBase* owner, const Rect& rect, int parameterIndex, int dir,
                           double gear)
    : IControl(owner, rect, parameterIndex), direction(dir), gearing(gear)
{
}

void IKnobControl::HandleMouseDrag(int, int, int dX, int dY, MouseMods mods)
{
    double g = gearing;
    if (mods.control || mods.shift)
    {
        // A modifier makes the drag ten times finer.
        g *= 10.0;
    }
    if (direction == kVertical)
    {
        // The divisor is the negative height, so dragging up raises the value.
        value.store(value.load() +
                    dY / static_cast<double>(targetRect.top - targetRect.bottom) / g);
    }
    else
    {
        value.store(value.load() +
                    dX / static_cast<double>(targetRect.right - targetRect.left) / g);
    }
    MarkDirty(true);
}

void IKnobControl::HandleMouseWheel(int, int, MouseMods mods, int notches)
{
    // Example: 3 notches add 0.03, or 0.003 with control or shift held.
    value.store(value.load() + notches * WheelStep(mods));
    MarkDirty(true);
}

double WheelStep(MouseMods mods)
{
    return (mods.control || mods.shift) ? 0.001 : 0.01;
}
