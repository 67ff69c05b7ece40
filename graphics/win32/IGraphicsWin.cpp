/*
 * Hosts the editor in a Win32 child window. The two window procedures find the IGraphicsWin
 * through the editor window's user data and pass messages to HandleMessage, or to
 * HandleEditMessage for the subclassed EDIT box. A count of open windows across the module
 * registers the window class on the first open and unregisters it on the last close. Each WM_TIMER
 * frame tick first settles a committed or cancelled text entry, then runs RunFrameTick, whose
 * PaintNow invalidates and repaints at once; PresentArea copies from the backing bitmap's device
 * context. Button presses, popup menus and text entry share the click flags so that a control's
 * press and release stay paired.
 */
#include "graphics/win32/IGraphicsWin.h"

#include "framework/IPlugParameter.h"
#include "graphics/FrameTick.h"
#include "graphics/IControl.h"
#include "graphics/KeyCodes.h"
#include "graphics/PlatformGraphics.h"

#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#include <cmath>
#include <vector>

namespace
{

// Window styles and flags, spelled out where the value itself matters.
constexpr DWORD kEditorWindowStyle = WS_CHILD | WS_VISIBLE;                            // 0x50000000
constexpr DWORD kEditBoxStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL; // 0x50000084
constexpr DWORD kTooltipStyle = WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP;               // 0x80000003
constexpr LONG kEditBoxMarker = static_cast<LONG>(0xDEADF00B);
constexpr UINT kTooltipToolFlags = TTF_IDISHWND | TTF_SUBCLASS; // 0x11
constexpr DWORD kTooltipClassSet = ICC_TAB_CLASSES;             // 8
constexpr int kWheelDeltaPerNotch = WHEEL_DELTA;
// The build stops if the platform's wheel delta per notch is not 120.
static_assert(kWheelDeltaPerNotch == 120);

// Editor windows open in this process; only touched on the user-interface thread.
int openWindowCount = 0;
// The instance the class was registered for, so that the last close unregisters the same class.
HINSTANCE registeredInstance = nullptr;
// The frame rate of the window being created, read by its WM_CREATE.
int creatingFrameRate = IGraphics::kDefaultFrameRate;

HWND AsWindow(void* handle)
{
    return static_cast<HWND>(handle);
}

// Unsigned 16-bit halves, for fields that are codes or flags: 0x0001ABCD gives LowWord 0xABCD and
// HighWord 1.
int LowWord(uintptr_t value)
{
    return static_cast<int>(value & 0xffff);
}

int HighWord(uintptr_t value)
{
    return static_cast<int>((value >> 16) & 0xffff);
}

// Signed halves, for packed coordinates: with the mouse captured, a point left of the window
// arrives as low word 0xFFFB, which gives -5 rather than 65531.
int SignedLowWord(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xffff));
}

int SignedHighWord(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>((value >> 16) & 0xffff));
}

// Builds the modifiers from the key-state flags in a mouse message's wParam, one flag bit per
// field.
MouseMods ModsFromKeyState(uintptr_t keyState)
{
    MouseMods mods;
    mods.left = (keyState & MK_LBUTTON) != 0;
    mods.right = (keyState & MK_RBUTTON) != 0;
    mods.shift = (keyState & MK_SHIFT) != 0;
    mods.control = (keyState & MK_CONTROL) != 0;
    // Mouse messages do not carry Alt; ask for the key's state at this moment.
    mods.alt = GetAsyncKeyState(VK_MENU) < 0;
    return mods;
}

RECT ToRECT(const Rect& r)
{
    RECT out;
    out.left = r.left;
    out.top = r.top;
    out.right = r.right;
    out.bottom = r.bottom;
    return out;
}

COLORREF ToColorRef(const Color& c)
{
    return RGB(c.red, c.green, c.blue);
}

// Reads the pointer that WM_CREATE stored in the window's user data; it is zero before then, so
// earlier messages find no editor.
IGraphicsWin* EditorOfWindow(HWND hwnd)
{
    return reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// A null module handle falls back to the handle of the process's executable.
HINSTANCE InstanceOf(void* moduleHandle)
{
    return moduleHandle ? static_cast<HINSTANCE>(moduleHandle) : GetModuleHandleA(nullptr);
}

} // namespace

// The window procedures; friends of IGraphicsWin so that they reach its message handlers.
struct WinMessages
{
    // WM_CREATE arrives from inside CreateWindowExA, before OpenEditorWindow has the handle, so it
    // stores the editor passed as the creation parameter and starts the frame timer.
    static LRESULT CALLBACK EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_CREATE)
        {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            // A rate of 0 or below is treated as 1, so the division always has a positive divisor:
            // 30 frames per second gives a 33 ms interval, and 1 gives 1000 ms.
            const int rate = creatingFrameRate > 0 ? creatingFrameRate : 1;
            SetTimer(hwnd, IGraphicsWin::kFrameTimerId, static_cast<UINT>(1000 / rate), nullptr);
            return 0;
        }
        IGraphicsWin* editor = EditorOfWindow(hwnd);
        // Until CreateWindowExA returns, and after CloseEditorWindow clears window, the handle
        // does not match, so those messages get default handling instead of reaching the editor.
        if (!editor || editor->window != hwnd)
        {
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        return editor->HandleMessage(message, wParam, lParam);
    }

    static LRESULT CALLBACK EditBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The box's parent is the editor window, and its user data holds the editor; once
        // editWindow no longer names this box, messages get default handling.
        IGraphicsWin* editor = EditorOfWindow(GetParent(hwnd));
        if (!editor || editor->editWindow != hwnd)
        {
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        return editor->HandleEditMessage(message, wParam, lParam);
    }
};

IGraphicsWin::IGraphicsWin(IPlugBase* owner, int editorWidth, int editorHeight, int rate)
    : IGraphics(owner, editorWidth, editorHeight, rate)
{
}

IGraphicsWin::~IGraphicsWin()
{
    // Closing a still-open window here keeps the class count right and removes the tooltip and
    // text-entry box with it.
    if (window)
    {
        CloseEditorWindow();
    }
}

int IGraphicsWin::OpenWindowCount()
{
    return openWindowCount;
}

namespace
{

bool RegisterEditorClass(HINSTANCE instance)
{
    WNDCLASSA windowClass{};
    // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK. With no background brush
    // nothing is erased, and the painted bitmap covers the client area.
    windowClass.style = CS_DBLCLKS; // 8
    windowClass.lpfnWndProc = WinMessages::EditorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = IGraphicsWin::kWindowClassName;
    if (!RegisterClassA(&windowClass))
    {
        return false;
    }
    // Recorded only when registration succeeds, so UnregisterClassA at the last close uses the
    // same instance.
    registeredInstance = instance;
    return true;
}

void AddWindowToCount(HINSTANCE instance)
{
    // Registers on the move from 0 to 1. The count grows whether or not registration succeeds, so
    // each add is matched by one RemoveWindowFromCount.
    if (openWindowCount++ == 0)
    {
        RegisterEditorClass(instance);
    }
}

void RemoveWindowFromCount()
{
    // The > 0 test keeps the count from going below zero; reaching 0 unregisters the class with
    // the instance saved at registration.
    if (openWindowCount > 0 && --openWindowCount == 0)
    {
        UnregisterClassA(IGraphicsWin::kWindowClassName, registeredInstance);
        registeredInstance = nullptr;
    }
}

} // namespace

void* IGraphicsWin::OpenEditorWindow(void* parent)
{
    parentWindow = parent;
    int x = 0;
    int y = 0;
    int w = width;
    int h = height;
    // When reopening, the old window's screen rectangle is turned into client coordinates of the
    // given parent, so the new window takes the same place and size. Closing the only window drops
    // the count to 0 and unregisters the class, and the add below registers it again.
    if (window)
    {
        RECT placed;
        GetWindowRect(AsWindow(window), &placed);
        POINT topLeft{placed.left, placed.top};
        ScreenToClient(AsWindow(parent), &topLeft);
        x = topLeft.x;
        y = topLeft.y;
        w = placed.right - placed.left;
        h = placed.bottom - placed.top;
        CloseEditorWindow();
    }

    const HINSTANCE instance = InstanceOf(moduleHandle);
    AddWindowToCount(instance);
    // WM_CREATE reads this global from within CreateWindowExA. It also stores this editor, passed
    // as the creation parameter, in the window's user data.
    creatingFrameRate = frameRate;
    // Set before creation so that the first messages after WM_CREATE are already ours.
    HWND created = CreateWindowExA(0, kWindowClassName, "IPlug", kEditorWindowStyle, x, y, w, h,
                                   AsWindow(parent), nullptr, instance, this);
    // On failure window stays null and the count taken above is given back.
    window = created;
    if (!created)
    {
        RemoveWindowFromCount();
        return nullptr;
    }
    // The new window has nothing drawn yet, so every control is marked for the next frame tick to
    // paint.
    MarkAllControlsDirty();
    if (showTooltips)
    {
        CreateTooltip();
    }
    return window;
}

void IGraphicsWin::CreateTooltip()
{
    // Registers the common-control classes the tooltip needs. If this or any later step fails,
    // tooltips are turned off for this window.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), kTooltipClassSet};
    HWND tip = nullptr;
    if (InitCommonControlsEx(&classes))
    {
        tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, kTooltipStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, AsWindow(window),
                              nullptr, InstanceOf(moduleHandle), nullptr);
    }
    if (tip)
    {
        // Kept above other windows without moving, sizing or activating it.
        SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        TOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        // TTF_IDISHWND with uId set to the editor handle makes the whole editor window a single
        // tool. TTF_SUBCLASS lets the tooltip watch that window's mouse messages itself.
        tool.uFlags = kTooltipToolFlags;
        tool.hwnd = AsWindow(window);
        tool.uId = reinterpret_cast<UINT_PTR>(window);
        // The tool starts with empty text; WM_MOUSEHOVER later fills it in through SetTooltipText.
        char empty[1] = "";
        tool.lpszText = empty;
        if (!SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)))
        {
            DestroyWindow(tip);
            tip = nullptr;
        }
    }
    tooltipWindow = tip;
    if (!tip)
    {
        // With showTooltips false, WM_MOUSEMOVE no longer asks for hover messages.
        showTooltips = false;
    }
}

void IGraphicsWin::DestroyTooltip()
{
    if (tooltipWindow)
    {
        DestroyWindow(AsWindow(tooltipWindow));
    }
    // Reset even when no tooltip existed, so a reopened window starts with no shown tip and no
    // remembered control.
    tooltipWindow = nullptr;
    tooltipShown_ = false;
    tooltipControl_ = -1;
}

void IGraphicsWin::SetTooltipText(const char* text)
{
    if (!tooltipWindow)
    {
        return;
    }
    TOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // hwnd and uId name the tool that CreateTooltip registered, so the update applies to that
    // tool.
    tool.hwnd = AsWindow(window);
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = const_cast<char*>(text);
    SendMessageA(AsWindow(tooltipWindow), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void IGraphicsWin::ClearTooltip()
{
    // Sends an update only when a tip is shown, so the many mouse moves and box messages that call
    // this cost nothing otherwise.
    if (tooltipShown_)
    {
        SetTooltipText("");
        tooltipShown_ = false;
    }
}

void IGraphicsWin::HandleButtonDown(int buttonKey, int x, int y, MouseMods mods)
{
    HWND hwnd = AsWindow(window);
    ClearTooltip();
    // A press while an entry is open goes to the entry session instead of the controls, and its
    // release is swallowed, so the controls see neither half of the click.
    if (textEntry.IsOpen())
    {
        textEntry.HandleEvent(TextEntryEvent::ClickInEditor);
        suppressRelease = true;
        return;
    }
    SetFocus(hwnd);
    // Capture keeps drag and release messages coming when the pointer leaves the window.
    SetCapture(hwnd);
    pressedButtonKey = buttonKey;
    releaseAfterMenu = false;
    // Brackets the dispatch so that ShowPopupMenu can tell when a control opens a menu from this
    // press.
    clickInProgress = true;
    DispatchMouseDown(x, y, mods);
    clickInProgress = false;
    // A menu opened during the press has taken this click's release, or will have it swallowed. So
    // capture is dropped and the control gets its release now, at the press position.
    if (releaseAfterMenu)
    {
        releaseAfterMenu = false;
        ReleaseCapture();
        DispatchMouseUp(x, y, mods);
    }
}

void IGraphicsWin::HandleButtonUp(int x, int y, MouseMods mods)
{
    // Consumes exactly one release, flagged either by a press on an open entry or by a menu closed
    // while its button was still held.
    if (suppressRelease)
    {
        suppressRelease = false;
        return;
    }
    ReleaseCapture();
    DispatchMouseUp(x, y, mods);
}

void IGraphicsWin::CloseEditorWindow()
{
    // Cleared so that a flag left over from this window cannot swallow or add a release in the
    // next one.
    clickInProgress = false;
    releaseAfterMenu = false;
    suppressRelease = false;
    // The tooltip is owned by the editor window and its tool names the editor handle, so it goes
    // first.
    DestroyTooltip();
    // The box dies with the window; the entry must end too (unapplied) so a later prompt can
    // open a new box.
    EndTextEntry();
    if (!window)
    {
        return;
    }
    HWND closing = AsWindow(window);
    // Forget the window first: the messages of its destruction get default handling.
    window = nullptr;
    DestroyWindow(closing);
    // Reached only when a window existed, so the count drops once for each window created.
    RemoveWindowFromCount();
}

bool IGraphicsWin::PresentArea(const Rect& area)
{
    HWND hwnd = AsWindow(window);
    if (!hwnd)
    {
        return false;
    }
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(hwnd, &paint);
    // Without a backing bitmap there is nothing to copy and false is returned, but BeginPaint and
    // EndPaint still pair up.
    HDC source = backingBitmap ? static_cast<HDC>(backingBitmap->DeviceContext()) : nullptr;
    bool copied = false;
    if (screen && source)
    {
        // Source and destination share the area's top-left corner, so bitmap pixels land one to
        // one on the same window pixels.
        copied = BitBlt(screen, area.left, area.top, area.Width(), area.Height(), source, area.left,
                        area.top, SRCCOPY) != 0;
    }
    EndPaint(hwnd, &paint);
    return copied;
}

void IGraphicsWin::PaintNow(const Rect& area, const Rect* exclude)
{
    HWND hwnd = AsWindow(window);
    const RECT dirty = ToRECT(area);
    // FALSE asks for no background erase; the invalid area is painted over by WM_PAINT.
    InvalidateRect(hwnd, &dirty, FALSE);
    if (exclude)
    {
        const RECT box = ToRECT(*exclude);
        // Validating the excluded rectangle takes it out of the update region, so the repaint
        // leaves it untouched.
        ValidateRect(hwnd, &box);
    }
    // UpdateWindow sends WM_PAINT at once when the update region is not empty, so painting happens
    // within this tick.
    UpdateWindow(hwnd);
}

void IGraphicsWin::OnFrameTimer()
{
    if (textEntry.IsOpen())
    {
        const TextEntryState state = textEntry.State();
        if (state == TextEntryState::Commit)
        {
            // One extra byte for the terminator; GetWindowTextA cuts longer text to fit.
            char text[TextEntrySession::kMaxCommittedLength + 1] = "";
            GetWindowTextA(AsWindow(editWindow), text, static_cast<int>(sizeof(text)));
            textEntry.SetText(text);
        }
        if (state == TextEntryState::Commit || state == TextEntryState::Cancel)
        {
            // The box goes before the value is applied: applying may open a new prompt.
            DestroyEditBox();
        }
    }
    // Runs after the entry is settled, so the tick sees the entry's new state; PaintNow is how it
    // repaints.
    RunFrameTick(*this, textEntry,
                 [this](const Rect& area, const Rect* exclude) { PaintNow(area, exclude); });
}

intptr_t IGraphicsWin::HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    HWND hwnd = AsWindow(window);
    // While the box has focus, the editor does none of its own handling. A press in the editor
    // becomes an entry-session event, and every other message, timer and paint included, gets
    // default handling.
    if (textEntry.IsOpen() && textEntry.State() == TextEntryState::Focused)
    {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        {
            textEntry.HandleEvent(TextEntryEvent::ClickInEditor);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // Read for every message but used only by the mouse cases. The values are signed so that
    // captured points left of or above the window are negative.
    const int x = SignedLowWord(lParam);
    const int y = SignedHighWord(lParam);
    switch (message)
    {
    case WM_SIZE:
        // The whole client area is redrawn by the next WM_PAINT, with nothing erased.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_PAINT:
    {
        RECT update;
        // With no update region there is nothing to draw, and default handling follows.
        if (!GetUpdateRect(hwnd, &update, FALSE))
        {
            break;
        }
        DrawArea(Rect(update.left, update.top, update.right, update.bottom));
        // An editor without controls presents nothing; the area must not stay pending, or
        // WM_PAINT would come back for ever.
        ValidateRect(hwnd, nullptr);
        return 0;
    }
    case WM_CLOSE:
        CloseEditorWindow();
        return 0;
    case WM_KEYDOWN:
    {
        // Keys with no editor code, and keys that no control handles, fall through and are sent on
        // like key-ups.
        const int key = EditorKeyFromVirtualKey(static_cast<int>(wParam));
        if (key != kKeyNone)
        {
            POINT cursor;
            // Key messages carry no position, so the cursor's current screen position is turned
            // into client coordinates.
            GetCursorPos(&cursor);
            ScreenToClient(hwnd, &cursor);
            if (DispatchKeyDown(cursor.x, cursor.y, key))
            {
                return 0;
            }
        }
        [[fallthrough]];
    }
    case WM_KEYUP:
    {
        // The root ancestor is the host's top-level window. The message still gets default
        // handling afterwards.
        HWND host = GetAncestor(hwnd, GA_ROOT);
        if (host && host != hwnd)
        {
            SendMessageA(host, message, wParam, lParam);
        }
        break;
    }
    case WM_TIMER:
        // Only the frame timer started at WM_CREATE is handled here; other timers get default
        // handling.
        if (wParam == kFrameTimerId)
        {
            OnFrameTimer();
            return 0;
        }
        break;
    case WM_CTLCOLOREDIT:
        if (textEntry.IsOpen())
        {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Text and background colours come from the style of the control being edited. The
            // returned stock DC brush paints with the colour set on this DC.
            const TextStyle& style = textEntry.Control()->GetTextStyle();
            SetBkColor(dc, ToColorRef(style.background));
            SetTextColor(dc, ToColorRef(style.foreground));
            SetBkMode(dc, OPAQUE);
            // The box's empty part in the same colour as behind the text.
            SetDCBrushColor(dc, ToColorRef(style.background));
            return reinterpret_cast<intptr_t>(GetStockObject(DC_BRUSH));
        }
        break;
    case WM_MOUSEMOVE:
    {
        const MouseMods mods = ModsFromKeyState(wParam);
        // With a button held the move is a drag. It is passed on only while this window has
        // capture and no entry is open, and dropped otherwise.
        if (mods.left || mods.right)
        {
            if (GetCapture() == hwnd && !textEntry.IsOpen())
            {
                DispatchMouseDrag(x, y, mods);
            }
            return 0;
        }
        // Tracking is requested only when DispatchMouseOver reports that it handled the move.
        // TME_LEAVE is asked for each time, because the system ends tracking after one leave or
        // hover message.
        if (DispatchMouseOver(x, y, mods))
        {
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd;
            track.dwHoverTime = HOVER_DEFAULT;
            // When the control under the pointer changes, the old tip is cleared, and hover is
            // requested only for a real control index. Moving within the same control asks for no
            // hover, so its tip appears once.
            if (showTooltips && mouseOverIndex != tooltipControl_)
            {
                tooltipControl_ = mouseOverIndex;
                if (tooltipControl_ >= 0)
                {
                    track.dwFlags |= TME_HOVER;
                }
                ClearTooltip();
            }
            TrackMouseEvent(&track);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        // Each press names its button's virtual key so that ShowPopupMenu can test whether that
        // button is still held.
        HandleButtonDown(VK_LBUTTON, x, y, ModsFromKeyState(wParam));
        return 0;
    case WM_RBUTTONDOWN:
        HandleButtonDown(VK_RBUTTON, x, y, ModsFromKeyState(wParam));
        return 0;
    case WM_MBUTTONDOWN:
        HandleButtonDown(VK_MBUTTON, x, y, ModsFromKeyState(wParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // All three releases share one handler, because capture and the suppress flag are not kept
        // per button.
        HandleButtonUp(x, y, ModsFromKeyState(wParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        // Capture is taken only when a control took the double click; the release that follows
        // drops it in HandleButtonUp.
        if (DispatchDoubleClick(x, y, ModsFromKeyState(wParam)))
        {
            SetCapture(hwnd);
        }
        return 0;
    case WM_MOUSEWHEEL:
    {
        // While an entry is open the wheel goes to the entry session and no control scrolls.
        if (textEntry.IsOpen())
        {
            textEntry.HandleEvent(TextEntryEvent::WheelOverEditor);
            return 0;
        }
        RECT placed;
        // Wheel positions arrive in screen coordinates; subtracting the window's screen origin
        // makes them window-relative.
        GetWindowRect(hwnd, &placed);
        // The signed high word of wParam is the wheel delta, 120 per notch. The low word holds the
        // key-state flags.
        const int notches = WheelNotchesFromDelta(static_cast<int16_t>(HighWord(wParam)));
        DispatchMouseWheel(x - placed.left, y - placed.top,
                           ModsFromKeyState(static_cast<uintptr_t>(LowWord(wParam))), notches);
        return 0;
    }
    case WM_MOUSEHOVER:
    {
        // When ControlAt gives null, the tip text is empty.
        const IControl* hovered = ControlAt(tooltipControl_);
        SetTooltipText(hovered ? hovered->Tooltip().c_str() : "");
        // Marking the tip as shown lets the next ClearTooltip empty it.
        tooltipShown_ = true;
        return 0;
    }
    case WM_MOUSELEAVE:
        ClearTooltip();
        // Coming back onto the same control must ask for its tooltip again.
        tooltipControl_ = -1;
        DispatchMouseOut();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void IGraphicsWin::BeginTextEntry(IControl* control, const TextStyle& style, const Rect& area,
                                  const char* initialText, IPlugParameter* parameter)
{
    // Only one entry can be open at a time, and only with a control and an open editor window.
    if (!control || textEntry.IsOpen() || editWindow || !window)
    {
        return;
    }
    // Right alignment maps to ES_RIGHT, left to ES_LEFT, and every other value to ES_CENTER.
    DWORD alignment = ES_LEFT;
    if (style.alignment == kTextAlignRight)
    {
        alignment = ES_RIGHT;
    }
    else if (style.alignment != kTextAlignLeft)
    {
        alignment = ES_CENTER;
    }
    // The area's right and bottom edges count as inside, hence the +1: left 10 and right 59 give a
    // box 50 pixels wide. The box is a child of the editor with id kEditBoxId.
    HWND box =
        CreateWindowExA(0, "EDIT", initialText ? initialText : "", kEditBoxStyle | alignment,
                        area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1,
                        AsWindow(window), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditBoxId)),
                        InstanceOf(moduleHandle), nullptr);
    if (!box)
    {
        return;
    }
    // The font height is the style's size, and bold and italic come from the style bits; every
    // other attribute is a default.
    HFONT font = CreateFontA(
        style.size, 0, 0, 0, (style.style & kTextStyleBold) ? FW_BOLD : FW_DONTCARE,
        (style.style & kTextStyleItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, style.fontName);
    // Limits typing to the control's entry length.
    SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(control->TextEntryLength()), 0);
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // Selects all of the initial text, so the first keystroke replaces it.
    SendMessageA(box, EM_SETSEL, 0, -1);
    SetFocus(box);

    // Subclassed only now, so the focus change above leaves the state at None and the editor
    // keeps redrawing around the box while the user types.
    editWindow = box;
    editFont = font;
    // The box's old window procedure is kept for passOn in HandleEditMessage and restored by
    // DestroyEditBox.
    editDefaultProc = reinterpret_cast<void*>(
        SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WinMessages::EditBoxProc)));
    // EditBoxProc finds the editor through the parent window, not through this value.
    SetWindowLongPtrA(box, GWLP_USERDATA, kEditBoxMarker);
    // The session opens only after the box, font and subclass are in place.
    textEntry.Open(control, parameter, style, area, initialText);
}

intptr_t IGraphicsWin::HandleEditMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    HWND box = AsWindow(editWindow);
    auto ownProc = reinterpret_cast<WNDPROC>(editDefaultProc);
    // Hands the current message to the box's own procedure with its original arguments.
    const auto passOn = [&] { return CallWindowProcA(ownProc, box, message, wParam, lParam); };
    // Any message to the box hides a shown tooltip.
    ClearTooltip();
    switch (message)
    {
    // Focus changes reach both the session and the box's own handling.
    case WM_SETFOCUS:
        textEntry.HandleEvent(TextEntryEvent::GainFocus);
        return passOn();
    case WM_KILLFOCUS:
        textEntry.HandleEvent(TextEntryEvent::LoseFocus);
        return passOn();
    case WM_GETDLGCODE:
    {
        // When the entry has a parameter, the box's own answer stands.
        if (textEntry.Parameter())
        {
            return passOn();
        }
        // Without a parameter, asking for all keys on Enter keeps the dialog manager from taking
        // that key, so WM_KEYDOWN below sees VK_RETURN.
        LRESULT code = passOn();
        const auto* query = reinterpret_cast<const MSG*>(lParam);
        if (query && query->message == WM_KEYDOWN && query->wParam == VK_RETURN)
        {
            code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_KEYDOWN:
        // Enter and Escape become session events and never reach the box.
        if (wParam == VK_RETURN)
        {
            textEntry.HandleEvent(TextEntryEvent::EnterKey);
            return 0;
        }
        if (wParam == VK_ESCAPE)
        {
            textEntry.HandleEvent(TextEntryEvent::EscapeKey);
            return 0;
        }
        return passOn();
    case WM_CHAR:
    {
        const char c = static_cast<char>(wParam);
        // Enter and Escape already ended the entry; their characters must not reach the text.
        if (c == '\r' || c == '\n' || c == 0x1b)
        {
            return 0;
        }
        IPlugParameter* parameter = textEntry.Parameter();
        // With a parameter, each typed character must be accepted for the parameter's kind.
        // Backspace always passes so that text can still be deleted.
        if (parameter && c != '\b' &&
            !EntryAcceptsCharacter(static_cast<int>(parameter->Kind()), c))
        {
            return 0;
        }
        return passOn();
    }
    case WM_COMMAND:
        // Notification code 1 in the high word becomes a session event; other commands go to the
        // box.
        if (HighWord(wParam) == 1)
        {
            textEntry.HandleEvent(TextEntryEvent::CommandNotify);
            return 0;
        }
        return passOn();
    default:
        return passOn();
    }
}

void IGraphicsWin::DestroyEditBox()
{
    if (editWindow)
    {
        HWND box = AsWindow(editWindow);
        // Restoring the original procedure first means the box's destruction messages, such as its
        // loss of focus, no longer reach the session. editWindow is cleared before DestroyWindow
        // for the same reason.
        SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editDefaultProc));
        editWindow = nullptr;
        DestroyWindow(box);
    }
    if (editFont)
    {
        // The font is deleted only after the box that used it is gone.
        DeleteObject(static_cast<HGDIOBJ>(editFont));
    }
    editFont = nullptr;
    editDefaultProc = nullptr;
}

void IGraphicsWin::EndTextEntry()
{
    // The box goes before the session closes.
    DestroyEditBox();
    textEntry.Close();
}

void IGraphicsWin::CancelTextEntry()
{
    if (textEntry.IsOpen())
    {
        textEntry.SetState(TextEntryState::Cancel);
    }
}

PopupMenu* IGraphicsWin::ShowPopupMenu(PopupMenu& menu, const Rect& anchor)
{
    DropMouseCapture();
    HWND hwnd = AsWindow(window);
    if (!hwnd)
    {
        return nullptr;
    }

    // menus[d] is the native menu being filled at depth d; FlattenMenu lists a submenu's items
    // right after its parent item, in command order.
    std::vector<HMENU> menus{CreatePopupMenu()};
    for (const MenuCommand& entry : FlattenMenu(menu))
    {
        const size_t depth = static_cast<size_t>(entry.depth);
        // The resize to depth + 1 drops deeper menus when the list returns to a shallower level.
        // For example, with A (depth 0, has submenu), B (depth 1) and C (depth 0): A adds its
        // popup to menus[0] and pushes it as menus[1], B goes into menus[1], and C's resize to 1
        // sends it to menus[0].
        menus.resize(depth + 1);
        HMENU target = menus[depth];
        if (entry.flags & kMenuItemSeparator)
        {
            AppendMenuA(target, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (entry.flags & kMenuItemDisabled)
        {
            flags |= MF_GRAYED;
        }
        if (entry.flags & kMenuItemTitle)
        {
            // A title is disabled without being greyed: it shows normally but cannot be chosen.
            flags |= MF_DISABLED;
        }
        if (entry.flags & kMenuItemChecked)
        {
            flags |= MF_CHECKED;
        }
        if (entry.hasSubmenu)
        {
            HMENU submenu = CreatePopupMenu();
            // A submenu item's id is the submenu handle; the items that follow at the next depth
            // fill it.
            AppendMenuA(target, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                        entry.label.c_str());
            menus.push_back(submenu);
            continue;
        }
        // The entry's command number is the id that comes back in WM_COMMAND.
        AppendMenuA(target, flags, static_cast<UINT_PTR>(entry.command), entry.label.c_str());
    }

    // The menu opens at the anchor's bottom-left corner, turned into screen coordinates.
    POINT at{anchor.left, anchor.bottom};
    ClientToScreen(hwnd, &at);
    // Without TPM_RETURNCMD the choice is posted to hwnd as WM_COMMAND.
    TrackPopupMenu(menus[0], TPM_LEFTALIGN, at.x, at.y, 0, hwnd, nullptr);
    if (clickInProgress)
    {
        // The menu took the click's release, or the button is still down and its release
        // comes later: finish the click once the menu is done, and swallow that release.
        releaseAfterMenu = true;
        // A set high bit means the pressed button is still down, so its later release must be
        // swallowed; otherwise the menu already took it.
        suppressRelease = (GetAsyncKeyState(pressedButtonKey) & 0x8000) != 0;
    }

    PopupMenu* chosen = nullptr;
    MSG posted;
    // Removing the posted command here keeps it from reaching HandleMessage. A high word of 0
    // marks a menu command; no message means the menu was dismissed, and null is returned.
    if (PeekMessageA(&posted, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
        HighWord(posted.wParam) == 0)
    {
        chosen = ResolveMenuCommand(menu, LowWord(posted.wParam));
    }
    // Destroying the root menu also destroys the submenus attached to it.
    DestroyMenu(menus[0]);
    // The whole window is repainted, including where the menu covered it.
    InvalidateRect(hwnd, nullptr, FALSE);
    return chosen;
}

IGraphics* CreateIGraphicsWin(IPlugBase* plug, int editorWidth, int editorHeight, int rate)
{
    return new IGraphicsWin(plug, editorWidth, editorHeight, rate);
}

void UseWin32Graphics()
{
    SetPlatformGraphicsFactory(CreateIGraphicsWin);
}
