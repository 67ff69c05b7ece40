/*
 * Implements the editor core: it owns the controls it is given, keeps a per-parameter index of
 * their list positions, and routes parameter updates, graying and redraw marks through that index.
 * A frame runs as CollectDirtyArea, which unions the dirty rectangles and runs idle work after
 * quiet ticks, then DrawArea, which draws the visible controls inside that area, clears every mark
 * and hands the area to the platform's PresentArea. Mouse dispatch shares state across calls: the
 * captured control, the last pointer position, the hovered control and the open host gesture. A
 * press therefore has to come before its drags and release. Window-system services get neutral
 * defaults that platform classes override.
 */
#include "graphics/IGraphics.h"

#include "framework/IPlugBase.h"
#include "framework/IPlugParameter.h"
#include "graphics/IControl.h"
#include "graphics/IViewContainer.h"

#include <cstdio>
#include <cstring>

// A non-positive rate falls back to kDefaultFrameRate, so a rate of 0 or -5 gives 30.
IGraphics::IGraphics(IPlugBase* owner, int editorWidth, int editorHeight, int rate)
    : plug(owner), width(editorWidth), height(editorHeight),
      frameRate(rate > 0 ? rate : kDefaultFrameRate)
{
}

IGraphics::~IGraphics()
{
    // Controls are deleted newest first, the reverse of their adding order; the list is then
    // emptied and the bitmap released.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    {
        delete *it;
    }
    controls.clear();
    backingBitmap.reset();
}

// Platform services nothing in this editor calls; the neutral answers are enough.
bool IGraphics::MeasureText(const TextStyle&, const char*, Rect&)
{
    return false;
}
void IGraphics::CancelTextEntry() {}
void IGraphics::Resize(int, int) {}
bool IGraphics::WindowIsOpen()
{
    // The window counts as open exactly when the platform class reports a native window handle.
    return NativeWindow() != nullptr;
}
const char* IGraphics::DrawingApiName()
{
    return "";
}
int IGraphics::ShowMessageBox(const char*, const char*, int)
{
    return 0;
}
void IGraphics::HostPath(std::string& path)
{
    path.clear();
}
void IGraphics::PluginPath(std::string& path)
{
    path.clear();
}
void IGraphics::DesktopPath(std::string& path)
{
    path.clear();
}
void IGraphics::DocumentsPath(std::string& path)
{
    path.clear();
}
void IGraphics::AppDataPath(std::string& path, bool)
{
    path.clear();
}
void IGraphics::UserAppDataPath(std::string& path)
{
    path.clear();
}
bool IGraphics::PromptForFile(std::string&, bool, const char*)
{
    return false;
}
bool IGraphics::PromptForColor(Color&, const char*)
{
    return false;
}
bool IGraphics::OpenURL(const char*, const char*)
{
    return false;
}
int IGraphics::PlatformQuery(void*, int, int, int)
{
    return 0;
}
void IGraphics::PlatformHookWithArgument(void*) {}
void IGraphics::PlatformHook() {}
bool IGraphics::ClipboardText(std::string& text)
{
    text.clear();
    return false;
}
void IGraphics::SetParentTransparency(int) {}
double IGraphics::ScreenScale()
{
    return 1.0;
}
void IGraphics::SetMouseCursor(int) {}
void IGraphics::HideMouseCursor() {}
void IGraphics::ShowMouseCursor() {}
void IGraphics::PlatformIdle() {}
LICE_IBitmap* IGraphics::LoadResourceBitmap(int)
{
    return nullptr;
}

int& IGraphics::AddControl(IControl* control)
{
    // Appending leaves earlier controls at their positions; the loop still rewrites every list
    // index, so each control's listIndex equals its position in the list.
    controls.push_back(control);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        controls[i]->listIndex = static_cast<int>(i);
    }
    control->owningGraphics = this;
    // The control is filed under its own parameter and then under each auxiliary one;
    // IndexControlForParameter skips negative indices.
    IndexControlForParameter(control->listIndex, control->ParamIndex());
    for (int aux = 0; aux < control->AuxBindingCount(); ++aux)
    {
        IndexControlForParameter(control->listIndex, control->AuxParamIndex(aux));
    }
    // The returned reference points at the control's own listIndex field.
    return control->listIndex;
}

void IGraphics::IndexControlForParameter(int listIndex, int paramIndex)
{
    if (paramIndex < 0)
    {
        return;
    }
    // The outer table grows on demand to cover the highest parameter seen: parameter 7 on an empty
    // table makes eight empty lists.
    if (controlsOfParameter.size() <= static_cast<size_t>(paramIndex))
    {
        controlsOfParameter.resize(static_cast<size_t>(paramIndex) + 1);
    }
    std::vector<int>& indices = controlsOfParameter[static_cast<size_t>(paramIndex)];
    // Comparing only with the last entry keeps a control from being filed twice under one
    // parameter when its primary and an auxiliary binding name that parameter, since every call
    // from AddControl uses the same list index.
    if (indices.empty() || indices.back() != listIndex)
    {
        indices.push_back(listIndex);
    }
}

IControl* IGraphics::ControlAt(int index) const
{
    // Out-of-range indices, including -1 from FindControlAt, give null instead of touching the
    // list.
    if (index < 0 || index >= ControlCount())
    {
        return nullptr;
    }
    return controls[static_cast<size_t>(index)];
}

void IGraphics::CreateBackingStore()
{
    // Any earlier bitmap is released and replaced; the size is the one given at construction.
    backingBitmap = std::make_unique<LICE_SysBitmap>(width, height);
}

void IGraphics::UpdateControlsForParameter(int paramIndex, double value, bool normalised)
{
    // Plain values are converted with the parameter's ToNormalized; without a plug or a known
    // parameter the update is dropped.
    if (!normalised)
    {
        const IPlugParameter* parameter = plug ? plug->Param(paramIndex) : nullptr;
        if (!parameter)
        {
            return;
        }
        value = parameter->ToNormalized(value);
    }
    if (paramIndex < 0 || static_cast<size_t>(paramIndex) >= controlsOfParameter.size())
    {
        return;
    }
    // A control filed here may show the parameter as its primary binding, as an auxiliary one, or
    // both, and then hears both updates.
    for (const int index : controlsOfParameter[static_cast<size_t>(paramIndex)])
    {
        IControl* control = controls[static_cast<size_t>(index)];
        if (control->ParamIndex() == paramIndex)
        {
            control->UpdateFromParameter(value);
        }
        const int aux = control->AuxIndexOf(paramIndex);
        if (aux >= 0)
        {
            control->UpdateAuxFromParameter(aux, value);
        }
    }
}

void IGraphics::SetParameterControlsGrayed(int paramIndex, bool gray)
{
    if (paramIndex < 0 || static_cast<size_t>(paramIndex) >= controlsOfParameter.size())
    {
        return;
    }
    for (const int index : controlsOfParameter[static_cast<size_t>(paramIndex)])
    {
        IControl* control = controls[static_cast<size_t>(index)];
        // Only primary bindings are grayed; controls that show this parameter through an auxiliary
        // binding keep their state.
        if (control->ParamIndex() == paramIndex)
        {
            control->SetGrayed(gray);
        }
    }
}

// Every control redraws at the next frame. The controls of one parameter already hold its
// value (every change reaches them through UpdateControlsForParameter), so nothing is handed
// from control to control: the cost is one flag per control, not one scan of the list per
// control, which the audio thread pays after every block.
void IGraphics::MarkAllControlsDirty()
{
    for (IControl* control : controls)
    {
        control->MarkForRedraw();
    }
}

void IGraphics::PromptForParameter(IControl* control, IPlugParameter* parameter, const Rect* anchor)
{
    if (!control || !parameter || !anchor)
    {
        return;
    }
    const ParameterKind kind = parameter->Kind();
    // Enum parameters, and Bool parameters with display texts, get a menu; all others get a text
    // entry seeded with the current value formatted into a zeroed buffer.
    if (kind == ParameterKind::Enum ||
        (kind == ParameterKind::Bool && parameter->DisplayTextCount() > 0))
    {
        PromptWithMenu(control, parameter, *anchor);
        return;
    }
    char text[kParamTextCapacity] = {};
    parameter->FormatForHost(parameter->Value(), false, text, false, sizeof(text));
    BeginTextEntry(control, control->GetTextStyle(), *anchor, text, parameter);
}

void IGraphics::PromptWithMenu(IControl* control, IPlugParameter* parameter, const Rect& anchor)
{
    char current[kParamTextCapacity] = {};
    parameter->FormatForHost(parameter->Value(), false, current, true, sizeof(current));
    PopupMenu menu;
    const int count = parameter->DisplayTextCount();
    for (int i = 0; i < count; ++i)
    {
        const char* text = parameter->DisplayTextFor(i);
        // An item is checked when its text equals the current value's text: for display texts A,
        // B, C with current text B, only the second item is checked.
        menu.AddItem(text, std::strcmp(text, current) == 0 ? kMenuItemChecked : 0);
    }
    PopupMenu* chosen = ShowPopupMenu(menu, anchor);
    // A null result or a negative chosen index leaves the value alone; otherwise the item index is
    // taken as a plain value, so item 2 becomes ToNormalized(2) and goes through ApplyUserValue.
    if (chosen && chosen->ChosenItemIndex() >= 0)
    {
        control->ApplyUserValue(parameter->ToNormalized(chosen->ChosenItemIndex()));
    }
}

bool IGraphics::CollectDirtyArea(Rect& area)
{
    bool anyDirty = false;
    for (IControl* control : controls)
    {
        if (control->IsMarkedDirty())
        {
            // The area grows to the union of every dirty control's draw rectangle.
            area = area.Union(control->GetDrawRect());
            anyDirty = true;
        }
    }
    if (anyDirty)
    {
        idleTicks = 0;
        return true;
    }
    // Idle work runs on every second consecutive quiet tick: the first quiet tick sets the count
    // to 1, the second reaches 2, calls the plug's OnEditorIdle and every control's IdleTick, then
    // resets it; a dirty tick also resets it.
    if (++idleTicks >= 2)
    {
        if (plug)
        {
            plug->OnEditorIdle();
        }
        for (IControl* control : controls)
        {
            control->IdleTick();
        }
        idleTicks = 0;
    }
    return false;
}

bool IGraphics::DrawArea(const Rect& area)
{
    // With no controls nothing is presented and the pass reports success.
    if (controls.empty())
    {
        return true;
    }
    for (IControl* control : controls)
    {
        if (!control->IsHidden() && area.Intersects(control->GetDrawRect()))
        {
            control->Draw(*this);
        }
        // Hidden controls and those outside the area are cleared too; because the area was built
        // from all dirty rectangles, no visible dirty control lies outside it.
        control->MarkClean();
    }
    return PresentArea(area);
}

int IGraphics::FindControlAt(int x, int y, bool forHover) const
{
    // While a control holds the capture it receives the event wherever the pointer is.
    if (mouseCapture >= 0)
    {
        return mouseCapture;
    }
    // Searching from the end finds the control drawn last, the topmost; grayed controls are
    // skipped unless this is a hover test and the control opts into hover when grayed.
    for (int i = ControlCount() - 1; i >= 0; --i)
    {
        IControl* control = controls[static_cast<size_t>(i)];
        const bool eligible = (forHover && control->HoverWhenGrayed()) || !control->IsGrayed();
        if (eligible && !control->IsHidden() && control->HitTest(x, y))
        {
            return i;
        }
    }
    return -1;
}

void IGraphics::DropMouseCapture()
{
    mouseCapture = -1;
    lastMouseX = -1;
    lastMouseY = -1;
}

bool IGraphics::OfferClickToHost(int paramIndex, MouseMods mods)
{
    // The mask joins the event's modifiers with those the container reports now; the parameter
    // goes out by its one-based number, so parameter 0 is sent as "1", and a container result of 0
    // means the host took the click.
    uint32_t mask = 0;
    mask |= mods.shift ? IViewContainer::kModShift : 0;
    mask |= mods.alt ? IViewContainer::kModAlt : 0;
    mask |= mods.control ? IViewContainer::kModControl : 0;
    mask |= viewContainer->CurrentModifiers();
    mask |= mods.right ? IViewContainer::kModRightButton : 0;
    char identifier[32] = {};
    std::snprintf(identifier, sizeof(identifier), "%i", paramIndex + 1);
    return viewContainer->HandleParameterMouseDown(identifier, mask) == 0;
}

void IGraphics::BeginGesture(int paramIndex)
{
    EndGesture();
    if (paramIndex >= 0 && plug)
    {
        plug->BeginHostGesture(paramIndex);
        gestureParam = paramIndex;
    }
}

void IGraphics::EndGesture()
{
    if (gestureParam >= 0 && plug)
    {
        plug->EndHostGesture(gestureParam);
    }
    gestureParam = -1;
}

void IGraphics::DispatchMouseDown(int x, int y, MouseMods mods)
{
    // Capture and any gesture left open by a press whose release never arrived are cleared before
    // the new hit test.
    DropMouseCapture();
    EndGesture();
    const int i = FindControlAt(x, y, false);
    if (i < 0)
    {
        return;
    }
    mouseCapture = i;
    lastMouseX = x;
    lastMouseY = y;
    IControl* control = controls[static_cast<size_t>(i)];
    const int paramIndex = control->ParamIndex();
    // A click the host consumes keeps the capture, so drags and the mouse-up still arrive; the
    // host still hears the release as the end of the gesture.
    if (viewContainer && paramIndex >= 0 && OfferClickToHost(paramIndex, mods))
    {
        gestureParam = paramIndex;
        return;
    }
    BeginGesture(paramIndex);
    control->HandleMouseDown(x, y, mods);
}

void IGraphics::DispatchMouseUp(int x, int y, MouseMods mods)
{
    // The hit test runs before the capture is dropped, so the captured control receives the
    // release even when the pointer has left it.
    const int i = FindControlAt(x, y, false);
    DropMouseCapture();
    if (i >= 0)
    {
        controls[static_cast<size_t>(i)]->HandleMouseUp(x, y, mods);
    }
    EndGesture();
}

void IGraphics::DispatchMouseDrag(int x, int y, MouseMods mods)
{
    if (mouseCapture < 0)
    {
        return;
    }
    // Deltas are measured from the last recorded position; a move that leaves it unchanged is
    // ignored, so drag handlers never see a (0, 0) delta.
    const int dX = x - lastMouseX;
    const int dY = y - lastMouseY;
    if (dX == 0 && dY == 0)
    {
        return;
    }
    lastMouseX = x;
    lastMouseY = y;
    controls[static_cast<size_t>(mouseCapture)]->HandleMouseDrag(x, y, dX, dY, mods);
}

bool IGraphics::DispatchDoubleClick(int x, int y, MouseMods mods)
{
    DropMouseCapture();
    const int i = FindControlAt(x, y, false);
    if (i < 0)
    {
        return false;
    }
    IControl* control = controls[static_cast<size_t>(i)];
    // A double-click always opens the gesture of the hit control's parameter; with
    // DoubleClickAsDown it acts as a fresh press and takes the capture, and the true result asks
    // the window to capture the mouse.
    BeginGesture(control->ParamIndex());
    if (control->DoubleClickAsDown())
    {
        mouseCapture = i;
        lastMouseX = x;
        lastMouseY = y;
        control->HandleMouseDown(x, y, mods);
        return true;
    }
    // The change is inside the gesture; the release of the second click ends it.
    control->HandleDoubleClick(x, y, mods);
    return false;
}

void IGraphics::DispatchMouseWheel(int x, int y, MouseMods mods, int notches)
{
    const int i = FindControlAt(x, y, false);
    if (i >= 0)
    {
        controls[static_cast<size_t>(i)]->HandleMouseWheel(x, y, mods, notches);
    }
}

bool IGraphics::DispatchMouseOver(int x, int y, MouseMods mods)
{
    // With hover handling off the event is reported unhandled; otherwise true is returned even
    // over no control, and the previous control keeps its hover until another is reached or
    // DispatchMouseOut runs.
    if (!handleMouseOver)
    {
        return false;
    }
    const int i = FindControlAt(x, y, true);
    if (i < 0 || controls[static_cast<size_t>(i)]->IsHidden())
    {
        return true;
    }
    lastMouseX = x;
    lastMouseY = y;
    controls[static_cast<size_t>(i)]->HandleMouseOver(x, y, mods);
    // The new control hears of the pointer before the old one hears it has left.
    if (mouseOverIndex >= 0 && mouseOverIndex != i)
    {
        controls[static_cast<size_t>(mouseOverIndex)]->HandleMouseOut();
    }
    mouseOverIndex = i;
    return true;
}

void IGraphics::DispatchMouseOut()
{
    // Every control hears the mouse-out, not only the one last hovered, before the hover index is
    // reset.
    for (IControl* control : controls)
    {
        control->HandleMouseOut();
    }
    mouseOverIndex = -1;
}

bool IGraphics::DispatchKeyDown(int x, int y, int key)
{
    const int i = FindControlAt(x, y, false);
    // Index 0 is the background: keys over it belong to the host.
    if (i > 0)
    {
        return controls[static_cast<size_t>(i)]->HandleKeyDown(x, y, key);
    }
    return false;
}
