/*
 * Runs a plug-in editor inside an X11 window that has its own display connection. X11EditorWindow
 * owns that window, the presenter that copies the backing bitmap to it, the tooltip and text-box
 * windows and an event loop, and IGraphicsX11 forwards each editor call to that one object.
 * Control flows from Idle, called by a host or by RunUntilClosed, through HandleEvent into the
 * mouse, key and text-box handlers, then through PaintPending, CheckHover and TickIfDue, and last
 * RunPostedTasks. Damage collects in pendingPaint and is drawn once per Idle pass. A self-pipe
 * lets Post wake the poll in RunUntilClosed, and process-wide atomics count open windows and gate
 * MIT-SHM presentation.
 */
#include "graphics/x11/IGraphicsX11.h"

// Project headers before Xlib: its None and Bool macros would rewrite their names.
#include "framework/IPlugParameter.h"
#include "graphics/FrameTick.h"
#include "graphics/IControl.h"
#include "graphics/KeyCodes.h"
#include "graphics/PlatformGraphics.h"
#include "graphics/x11/X11EditorWindow.h"
#include "graphics/x11/X11Errors.h"
#include "graphics/x11/X11Menu.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace
{

using namespace kestrune;

// Incremented before a window is created and decremented when creation fails or a window closes,
// so OpenWindowCount covers the windows of all editors in the process; it is atomic so editors
// driven from different threads can update it.
std::atomic<int> gOpenEditorWindows{0};
// Read only inside CreateWindow, so SetShmAllowed affects windows opened afterwards, not ones
// already open.
std::atomic<bool> gShmAllowed{true};

// Exposure drives repainting, the button, motion and crossing masks feed the mouse handlers, key
// and focus masks serve keys and text entry, and StructureNotify delivers ConfigureNotify.
constexpr long kEditorEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
    LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
// Tested against an event's state bits to tell whether any of the first three buttons is held,
// meaning a drag is under way.
constexpr unsigned kAnyButtonMask = Button1Mask | Button2Mask | Button3Mask;

// An X Window id is an integer carried through the editor interface as a void*; this and
// NativeFromWindow round-trip it through uintptr_t so no bits are lost.
Window WindowFromNative(void* native)
{
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(native));
}

void* NativeFromWindow(Window window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

// True for rectangles with no area, including inverted ones, e.g. left 10 right 10, or top 8
// bottom 5.
bool IsEmptyArea(const Rect& area)
{
    return area.right <= area.left || area.bottom <= area.top;
}

// When the rectangles do not overlap the result is inverted and IsEmptyArea reports it empty; e.g.
// (0,0,100,100) and (80,80,200,200) give (80,80,100,100).
Rect Intersection(const Rect& a, const Rect& b)
{
    return Rect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
}

} // namespace

namespace kestrune
{

X11EditorWindow::X11EditorWindow(IGraphicsX11& editorIn) : editor(editorIn)
{
    // A non-blocking pipe means Post cannot stall on a full pipe and RunPostedTasks can drain it
    // to empty; close-on-exec keeps it out of child processes. If creation fails both ends are -1,
    // Post and the loop skip the pipe, and posted tasks then wait for the next Idle woken by a
    // timer or an X event.
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        wakePipe[0] = wakePipe[1] = -1;
    }
}

// A still-open window is closed first, which also closes its display connection; only pipe ends
// that were created are closed.
X11EditorWindow::~X11EditorWindow()
{
    if (window != 0)
    {
        CloseEditorWindow();
    }
    for (int descriptor : wakePipe)
    {
        if (descriptor >= 0)
        {
            close(descriptor);
        }
    }
}

// Milliseconds since epoch on the window's clock, the unit the hover timer works in.
long X11EditorWindow::NowMs() const
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch).count());
}

// Returns the new window id as a void*, or null on failure. The open count goes up before creation
// and back down on failure, so a successful open balances the decrement in CloseEditorWindow.
// Controls are marked dirty so the new window's first paint covers the editor, and the frame timer
// starts one period from now.
void* X11EditorWindow::OpenEditorWindow(void* parentNative)
{
    int x = 0;
    int y = 0;
    if (window != 0)
    {
        // The new window replaces the open one at the same place.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) != 0)
        {
            x = attributes.x;
            y = attributes.y;
        }
        CloseEditorWindow();
    }
    parentWindow = WindowFromNative(parentNative);
    InitXThreadsOnce();
    gOpenEditorWindows.fetch_add(1);
    if (!CreateWindow(parentWindow, x, y))
    {
        gOpenEditorWindows.fetch_sub(1);
        return nullptr;
    }
    editor.MarkAllControlsDirty();
    // Clamping the rate to at least 1 makes a rate of 0 or less give 1000 ms; 60 fps gives 16 ms
    // by integer division.
    tickPeriodMs = 1000 / std::max(1, editor.FrameRate());
    nextTick = Clock::now() + std::chrono::milliseconds(tickPeriodMs);
    return NativeFromWindow(window);
}

// Opens a fresh display connection for this window, creates and maps the window and opens the
// presenter; on any failure everything made so far is released, leaving display null and window 0.
bool X11EditorWindow::CreateWindow(Window parent, int x, int y)
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return false;
    }
    const Window root = DefaultRootWindow(display);
    const bool topLevel = parent == 0;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEditorEventMask;
    attributes.background_pixmap = None; // painted from the backing bitmap, never erased
    // North-west bit gravity keeps existing window contents in place on a resize instead of
    // discarding them.
    attributes.bit_gravity = NorthWestGravity;
    {
        // A parent id that is not (or no longer) a window must fail the open, not the process.
        X11ErrorTrap trap(display);
        window = XCreateWindow(
            display, topLevel ? root : parent, x, y, static_cast<unsigned>(editor.Width()),
            static_cast<unsigned>(editor.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWEventMask | CWBackPixmap | CWBitGravity, &attributes);
        if (trap.Caught())
        {
            window = 0;
        }
    }
    if (window == 0)
    {
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    // Only a top-level window gets a title, size hints with minimum equal to maximum so the window
    // manager keeps it at the editor's size, and the WM_DELETE_WINDOW protocol so the close button
    // arrives as a ClientMessage rather than ending the connection.
    if (topLevel)
    {
        XStoreName(display, window, windowTitle.c_str());
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = editor.Width();
        hints->min_height = hints->max_height = editor.Height();
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
        deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindowAtom, 1);
    }
    XMapWindow(display, window);
    // Waits until the server has processed the create and map before the presenter attaches to the
    // window.
    XSync(display, False);
    if (!presenter.Open(display, window, editor.Width(), editor.Height(), gShmAllowed.load()))
    {
        DestroyWindow();
        return false;
    }
    return true;
}

// The presenter and the text-box and tooltip windows are released before the display they live on
// is closed; it also handles an open display with window still 0.
void X11EditorWindow::DestroyWindow()
{
    presenter.Close();
    textBox.Destroy();
    tooltip.Destroy();
    if (display != nullptr)
    {
        if (window != 0)
        {
            XDestroyWindow(display, window);
        }
        XCloseDisplay(display);
    }
    display = nullptr;
    window = 0;
}

// Tears down the window and resets the tooltip, hover, capture, release and paint state so a later
// OpenEditorWindow starts clean; the early return keeps the open count from being decremented
// twice for one window.
void X11EditorWindow::CloseEditorWindow()
{
    if (window == 0)
    {
        return;
    }
    ClearTooltip();
    tooltipControl = -1;
    hover.Disarm();
    // An entry still open ends without applying its text, so a later prompt can open a new box.
    if (textEntry.IsOpen())
    {
        textEntry.Close();
    }
    DestroyWindow();
    gOpenEditorWindows.fetch_sub(1);
    // Any capture held by a control is dropped, since no release can arrive once the window is
    // gone.
    editor.DropMouseCapture();
    hasCapture = false;
    leavePendingOnRelease = false;
    suppressRelease = false;
    releaseAfterMenu = false;
    closeRequested = false;
    pendingPaint = Rect();
    doubleClicks.Reset();
}

void* X11EditorWindow::NativeWindow()
{
    return window != 0 ? NativeFromWindow(window) : nullptr;
}

void X11EditorWindow::SetWindowTitle(const char* title)
{
    // The title is stored even with no window open and applied in CreateWindow; for a child window
    // it is stored but never shown. XFlush sends it at once because this call may come between
    // Idle passes.
    windowTitle = title != nullptr ? title : "";
    if (window != 0 && parentWindow == 0)
    {
        XStoreName(display, window, windowTitle.c_str());
        XFlush(display);
    }
}

// Returns false when there is no window or no pixels. During a frame-timer paint presentExclude
// names an area that must not be overwritten, and what remains of area is sent as up to four bands
// around it.
bool X11EditorWindow::PresentArea(const Rect& area)
{
    LICE_IBitmap* bitmap = editor.BackingBitmap();
    if (window == 0 || bitmap == nullptr || bitmap->Bits() == nullptr)
    {
        return false;
    }
    const auto present = [&](const Rect& part)
    {
        if (!IsEmptyArea(part))
        {
            presenter.Present(bitmap->Bits(), bitmap->RowSpan(), part.left, part.top, part.Width(),
                              part.Height());
        }
    };
    const Rect excluded = presentExclude != nullptr ? Intersection(area, *presentExclude) : Rect();
    if (IsEmptyArea(excluded))
    {
        present(area);
        return true;
    }
    // E.g. area (0,0,100,100) excluding (20,30,60,70): top band (0,0,100,30), bottom
    // (0,70,100,100), left (0,30,20,70), right (60,30,100,70); bands with no area are skipped
    // inside present.
    present(Rect(area.left, area.top, area.right, excluded.top));
    present(Rect(area.left, excluded.bottom, area.right, area.bottom));
    present(Rect(area.left, excluded.top, excluded.left, excluded.bottom));
    present(Rect(excluded.right, excluded.top, area.right, excluded.bottom));
    return true;
}

void X11EditorWindow::AddPendingPaint(const Rect& area)
{
    // Damage from many events is merged through Rect::Union so PaintPending draws it in one pass.
    pendingPaint = pendingPaint.Union(area);
}

// The damage is clipped to the editor, e.g. an expose of (780,0,900,50) on an 800-wide editor
// draws (780,0,800,50). pendingPaint is cleared before drawing, so damage added during the draw
// waits for the next pass.
void X11EditorWindow::PaintPending()
{
    if (window == 0 || pendingPaint.IsEmpty())
    {
        return;
    }
    const Rect area = Intersection(pendingPaint, Rect(0, 0, editor.Width(), editor.Height()));
    pendingPaint = Rect();
    if (!IsEmptyArea(area))
    {
        editor.DrawArea(area);
    }
}

// ---------------------------------------------------------------------------------------------
// Event loop

void X11EditorWindow::Post(std::function<void()> task)
{
    {
        // A mutex guards the queue because Post may run on any thread. The byte written afterwards
        // only wakes a poll in RunUntilClosed; if the non-blocking pipe is full the write fails,
        // which is harmless because one pending byte already wakes it.
        std::lock_guard<std::mutex> lock(postedMutex);
        posted.push_back(std::move(task));
    }
    if (wakePipe[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    }
}

// The pipe is drained before the queue is taken, so a Post landing after the drain leaves a byte
// that wakes the next poll rather than being lost. Tasks are swapped out under the lock and run
// without it, so a task can Post again, to run on the next call, without deadlock.
void X11EditorWindow::RunPostedTasks()
{
    if (wakePipe[0] >= 0)
    {
        char buffer[64];
        while (read(wakePipe[0], buffer, sizeof buffer) > 0)
        {
        }
    }
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        tasks.swap(posted);
    }
    for (auto& task : tasks)
    {
        task();
    }
}

// Handles queued events, closes the window and calls the close handler when a close was requested,
// then paints damage, checks hover, ticks the frame timer and flushes while a window exists;
// posted tasks run on every call, even with no window.
void X11EditorWindow::Idle()
{
    // Stopping on closeRequested leaves later events unhandled rather than applying them to a
    // window that is about to close.
    while (display != nullptr && !closeRequested && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        HandleEvent(event);
    }
    if (closeRequested)
    {
        CloseEditorWindow();
        if (closeHandler)
        {
            closeHandler();
        }
    }
    if (display != nullptr)
    {
        PaintPending();
        CheckHover();
        TickIfDue();
        XFlush(display);
    }
    RunPostedTasks();
}

// The sooner of the frame tick and the hover timer, clamped to 0..tickPeriodMs; e.g. tick in 12 ms
// and hover in 5 ms gives 5, a tick 3 ms late gives 0, and a negative hover wait is ignored. With
// no window it is one tick period.
int X11EditorWindow::MsUntilDue() const
{
    long wait = tickPeriodMs;
    if (display != nullptr)
    {
        wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
        const long hoverWait = hover.MsUntilFire(NowMs());
        if (hoverWait >= 0)
        {
            wait = std::min(wait, hoverWait);
        }
    }
    return static_cast<int>(std::clamp(wait, 0L, static_cast<long>(tickPeriodMs)));
}

// Alternates Idle with a poll on the X connection and the wake pipe, timed by MsUntilDue. Events
// Xlib has already buffered do not make the socket readable, so the poll is skipped while XPending
// reports any. After the window closes the posted tasks run once more.
void X11EditorWindow::RunUntilClosed()
{
    while (display != nullptr)
    {
        Idle();
        if (display == nullptr)
        {
            break;
        }
        if (XPending(display) > 0)
        {
            continue;
        }
        pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        poll(descriptors, wakePipe[0] >= 0 ? 2 : 1, MsUntilDue());
    }
    RunPostedTasks();
}

void X11EditorWindow::TickIfDue()
{
    const Clock::time_point now = Clock::now();
    if (now < nextTick)
    {
        return;
    }
    // Stepping nextTick by one period keeps a steady rhythm: period 16 ms, due at 100 and run at
    // 103 gives the next due at 116. After a stall past that time it restarts from now, so a 50 ms
    // stall yields one tick, not three.
    nextTick += std::chrono::milliseconds(tickPeriodMs);
    if (nextTick <= now)
    {
        nextTick = now + std::chrono::milliseconds(tickPeriodMs); // do not catch up on a stall
    }
    RunFrameTimer();
}

// The paint callback sets presentExclude only around its own DrawArea, so PresentArea skips the
// given area for that draw alone. When the tick leaves the entry closed but its box still up, the
// box window is destroyed here.
void X11EditorWindow::RunFrameTimer()
{
    const PaintNow paint = [this](const Rect& area, const Rect* exclude)
    {
        presentExclude = exclude;
        editor.DrawArea(area);
        presentExclude = nullptr;
    };
    RunFrameTick(editor, textEntry, paint);
    if (!textEntry.IsOpen() && textBox.IsOpen())
    {
        EndTextEntryWindow();
    }
}

// Routes by window: the text box and tooltip get their own handling, events for other windows are
// dropped, and the editor window's events go to the handlers. ButtonPress passes even while the
// entry is focused, because HandleButtonPress turns left or right clicks into ClickInEditor
// itself.
void X11EditorWindow::HandleEvent(XEvent& event)
{
    if (textBox.IsOpen() && event.xany.window == textBox.Handle())
    {
        HandleTextBoxEvent(event);
        return;
    }
    if (tooltip.IsOpen() && event.xany.window == tooltip.Handle())
    {
        if (event.type == Expose)
        {
            tooltip.Show();
        }
        return;
    }
    if (event.xany.window != window)
    {
        return;
    }
    // While the box has the keyboard focus only a left or right click (abandoning the entry)
    // and the keys typed into the box are handled.
    const bool entryFocused = textEntry.IsOpen() && textEntry.State() == TextEntryState::Focused;
    switch (event.type)
    {
    case Expose:
        AddPendingPaint(Rect(event.xexpose.x, event.xexpose.y,
                             event.xexpose.x + event.xexpose.width,
                             event.xexpose.y + event.xexpose.height));
        break;
    case ConfigureNotify:
        if (!entryFocused)
        {
            AddPendingPaint(Rect(0, 0, editor.Width(), editor.Height()));
        }
        break;
    case ClientMessage:
        // A ClientMessage whose first word is the delete atom counts as the window manager's close
        // request; the window is closed later in Idle, after the event loop, not inside this
        // handler.
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindowAtom)
        {
            closeRequested = true;
        }
        break;
    case FocusOut:
        // Focus changes from grabs, and those with inferior or pointer detail, are ignored, so
        // only an ordinary loss of focus reaches the entry session.
        if (textEntry.IsOpen() && event.xfocus.mode == NotifyNormal &&
            event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer)
        {
            textEntry.HandleEvent(TextEntryEvent::LoseFocus);
        }
        break;
    case KeyPress:
    case KeyRelease:
        HandleKey(event.xkey);
        break;
    case ButtonPress:
        HandleButtonPress(event.xbutton);
        break;
    case ButtonRelease:
        if (!entryFocused)
        {
            HandleButtonRelease(event.xbutton);
        }
        break;
    case MotionNotify:
        // Only the latest position of a burst of motion matters; never merge across another
        // event (a press or release in between changes what the motion means).
        while (XEventsQueued(display, QueuedAlready) > 0)
        {
            XEvent next;
            // Peeking rather than reading leaves a non-motion event queued for the next loop pass;
            // QueuedAlready counts only events Xlib has already read, without reading the
            // connection.
            XPeekEvent(display, &next);
            if (next.type != MotionNotify || next.xmotion.window != window)
            {
                break;
            }
            // event is overwritten with the newer motion, so HandleMotion sees only the last
            // position of the burst.
            XNextEvent(display, &event);
        }
        if (!entryFocused)
        {
            HandleMotion(event.xmotion);
        }
        break;
    case EnterNotify:
        // Re-entering cancels a leave deferred during a drag, so a release inside the window sends
        // no mouse-out.
        leavePendingOnRelease = false;
        break;
    case LeaveNotify:
        if (!entryFocused)
        {
            HandleLeave(event.xcrossing);
        }
        break;
    default:
        break;
    }
}

// Takes the place of HandleEvent for events read by the menu session's loop; the tooltip needs no
// case here because ShowPopupMenu has already cleared it.
void X11EditorWindow::HandleEventWhileModal(XEvent& event)
{
    // Input belongs to the menu; the editor only keeps its picture and notes a close request.
    if (event.xany.window == window)
    {
        if (event.type == Expose)
        {
            AddPendingPaint(Rect(event.xexpose.x, event.xexpose.y,
                                 event.xexpose.x + event.xexpose.width,
                                 event.xexpose.y + event.xexpose.height));
        }
        else if (event.type == ClientMessage &&
                 static_cast<Atom>(event.xclient.data.l[0]) == deleteWindowAtom)
        {
            closeRequested = true;
        }
    }
    else if (textBox.IsOpen() && event.xany.window == textBox.Handle() && event.type == Expose)
    {
        textBox.Show();
    }
}

// With a focused entry only a left or right click matters, ending focus on the entry. Wheel
// buttons scroll, or tell an open entry, and buttons beyond the first three are ignored. A normal
// click takes keyboard focus, starts capture and becomes a double click or a mouse-down.
void X11EditorWindow::HandleButtonPress(XButtonEvent& event)
{
    const unsigned button = event.button;
    const MouseMods mods = ModsFromState(event.state, button);
    if (textEntry.IsOpen() && textEntry.State() == TextEntryState::Focused)
    {
        if (button == kButtonLeft || button == kButtonRight)
        {
            textEntry.HandleEvent(TextEntryEvent::ClickInEditor);
        }
        return;
    }
    if (button == kButtonWheelUp || button == kButtonWheelDown)
    {
        if (textEntry.IsOpen())
        {
            textEntry.HandleEvent(TextEntryEvent::WheelOverEditor);
        }
        else
        {
            editor.DispatchMouseWheel(event.x, event.y, mods, WheelNotches(button));
        }
        return;
    }
    if (button != kButtonLeft && button != kButtonMiddle && button != kButtonRight)
    {
        return;
    }
    if (tooltipShown)
    {
        ClearTooltip();
    }
    if (textEntry.IsOpen())
    {
        // The click commits the entry and reaches no control, its release neither.
        textEntry.HandleEvent(TextEntryEvent::ClickInEditor);
        suppressRelease = true;
        return;
    }
    // Taking focus makes key events reach this window even inside a host; RevertToParent hands
    // focus to the parent if this window goes away.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    hasCapture = true;
    pressedButton = button;
    releaseAfterMenu = false;
    // Only the left button feeds the double-click detector, and any other button resets it so a
    // later left click cannot pair with an earlier one. After a double click, capture is whatever
    // DispatchDoubleClick returns.
    if (button == kButtonLeft && doubleClicks.Press(event.time, event.x, event.y))
    {
        hasCapture = editor.DispatchDoubleClick(event.x, event.y, mods);
    }
    else
    {
        if (button != kButtonLeft)
        {
            doubleClicks.Reset();
        }
        editor.DispatchMouseDown(event.x, event.y, mods);
    }
    // ShowPopupMenu sets releaseAfterMenu when a menu opened during this dispatch; it was cleared
    // before dispatching, so a flag left from an older menu is not counted here.
    if (releaseAfterMenu)
    {
        // The popup menu swallowed the release of the click that opened it: finish the click on
        // the pressed control, so it sees its mouse-up and the host gesture is closed.
        releaseAfterMenu = false;
        hasCapture = false;
        editor.DispatchMouseUp(event.x, event.y, ModsFromState(event.state));
    }
}

// When suppressRelease is set the release is dropped once, after a click that committed an entry
// or a menu that took the button; otherwise capture ends and the control gets its mouse-up. A
// leave deferred during the drag is applied only once no other button is held and the pointer is
// outside the editor.
void X11EditorWindow::HandleButtonRelease(XButtonEvent& event)
{
    const unsigned button = event.button;
    if (button != kButtonLeft && button != kButtonMiddle && button != kButtonRight)
    {
        return;
    }
    if (suppressRelease)
    {
        suppressRelease = false;
        return;
    }
    hasCapture = false;
    editor.DispatchMouseUp(event.x, event.y, ModsFromState(event.state, 0, button));
    if (leavePendingOnRelease &&
        (event.state & kAnyButtonMask & ~(Button1Mask << (button - 1))) == 0)
    {
        leavePendingOnRelease = false;
        // Coordinates are relative to the window, so inside means 0 <= x < width and 0 <= y <
        // height.
        const bool inside =
            event.x >= 0 && event.y >= 0 && event.x < editor.Width() && event.y < editor.Height();
        if (!inside)
        {
            ClearTooltip();
            tooltipControl = -1;
            hover.Disarm();
            editor.DispatchMouseOut();
        }
    }
}

// With left or right held the motion is a drag, sent only while a press on this window holds
// capture and no entry is open. Otherwise the position feeds the hover timer and mouse-over; when
// the hovered control changes, the tooltip is dismissed and the hover timer restarts for the new
// control, or stops over empty space.
void X11EditorWindow::HandleMotion(XMotionEvent& event)
{
    const MouseMods mods = ModsFromState(event.state);
    if (mods.left || mods.right)
    {
        if (hasCapture && !textEntry.IsOpen())
        {
            editor.DispatchMouseDrag(event.x, event.y, mods);
        }
        return;
    }
    const long now = NowMs();
    hover.PointerMoved(now, event.x, event.y);
    pointerX = event.x;
    pointerY = event.y;
    if (!editor.DispatchMouseOver(event.x, event.y, mods) || !editor.ShowsTooltips())
    {
        return;
    }
    if (editor.MouseOverIndex() != tooltipControl)
    {
        tooltipControl = editor.MouseOverIndex();
        if (tooltipControl >= 0)
        {
            hover.Arm(now, event.x, event.y);
        }
        else
        {
            hover.Disarm();
        }
        if (tooltipShown)
        {
            ClearTooltip();
        }
    }
}

void X11EditorWindow::HandleLeave(XCrossingEvent& event)
{
    if (event.detail == NotifyInferior || event.mode == NotifyGrab)
    {
        return; // into the text box, or a menu took the pointer
    }
    if ((event.state & kAnyButtonMask) != 0)
    {
        leavePendingOnRelease = true; // the drag goes on outside; leave once it ends
        return;
    }
    // A plain leave with no button held clears the tooltip and hover state and tells the editor
    // the mouse is out.
    ClearTooltip();
    tooltipControl = -1;
    hover.Disarm();
    editor.DispatchMouseOut();
}

// When the hover timer fires, shows the tooltip of the control HandleMotion recorded, at the last
// pointer position; with no such control the text is empty, which only marks the tooltip as shown.
void X11EditorWindow::CheckHover()
{
    if (!hover.Fire(NowMs()) || !editor.ShowsTooltips())
    {
        return;
    }
    IControl* control = editor.ControlAt(tooltipControl);
    ShowTooltipText(control != nullptr ? control->Tooltip() : std::string(), pointerX, pointerY);
}

// Measures the text on a throwaway 1x1 Cairo surface with the drawing font and pads it by 5 px on
// each side and 3 px above and below: an 80 px advance and a 14 px font height give a 90 by 20
// box. If the tooltip window cannot be created, tooltips are switched off for the editor instead
// of retried on each hover.
void X11EditorWindow::ShowTooltipText(const std::string& text, int x, int y)
{
    tooltip.Destroy();
    tooltipText = text;
    tooltipShown = true;
    if (text.empty())
    {
        return; // an empty tooltip shows nothing
    }
    cairo_surface_t* measureSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* measure = cairo_create(measureSurface);
    cairo_select_font_face(measure, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(measure, kMenuFontSizePx);
    cairo_text_extents_t extents{};
    cairo_text_extents(measure, text.c_str(), &extents);
    cairo_font_extents_t font{};
    cairo_font_extents(measure, &font);
    cairo_destroy(measure);
    cairo_surface_destroy(measureSurface);

    const int boxWidth = static_cast<int>(extents.x_advance) + 10;
    const int boxHeight = static_cast<int>(font.height) + 6;
    int screenX = 0;
    int screenY = 0;
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    XTranslateCoordinates(display, window, root, x, y, &screenX, &screenY, &child);
    // Below and right of the pointer, so the pointer never covers it.
    if (!tooltip.Create(display, root, screenX + 12, screenY + 20, boxWidth, boxHeight, true, 0))
    {
        editor.SetShowTooltips(false);
        return;
    }
    // A black fill under a pale-yellow rectangle inset by 1 px leaves a one-pixel black border.
    cairo_t* cr = tooltip.Cairo();
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_paint(cr);
    cairo_rectangle(cr, 1, 1, boxWidth - 2, boxHeight - 2);
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.88);
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kMenuFontSizePx);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_move_to(cr, 5, 3 + font.ascent);
    cairo_show_text(cr, text.c_str());
    tooltip.Show();
}

void X11EditorWindow::ClearTooltip()
{
    tooltip.Destroy();
    tooltipText.clear();
    tooltipShown = false;
}

// ---------------------------------------------------------------------------------------------
// Keys

void X11EditorWindow::HandleKey(XKeyEvent& event)
{
    // While an entry is open, key presses go to the box and releases are dropped. Otherwise a
    // press the editor maps and handles stops here, and everything else, releases included, is
    // forwarded to the host.
    if (textEntry.IsOpen())
    {
        if (event.type == KeyPress)
        {
            HandleTextBoxKey(event);
        }
        return;
    }
    if (event.type == KeyPress)
    {
        // Index 0 of the keysym list is the unshifted symbol, so the mapping ignores Shift.
        const int key = EditorKeyFromKeysym(XLookupKeysym(&event, 0));
        if (key != kKeyNone && editor.DispatchKeyDown(event.x, event.y, key))
        {
            return;
        }
    }
    ForwardKeyToHost(event);
}

void X11EditorWindow::ForwardKeyToHost(XKeyEvent& event)
{
    // Sends a copy of the key, marked as synthetic, to the ancestor found by the walk below, so
    // the host's window receives keys the editor did not use; if any XQueryTree fails the key is
    // dropped.
    if (parentWindow == 0)
    {
        return; // a top-level editor has no host to hand keys to
    }
    // The host's top-level window: the ancestor just below the root.
    Window current = parentWindow;
    for (;;)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0)
        {
            return;
        }
        // XQueryTree allocates the list of children, which is not needed and is freed at once.
        if (children != nullptr)
        {
            XFree(children);
        }
        if (parent == root || parent == 0)
        {
            break;
        }
        current = parent;
    }
    XKeyEvent forwarded = event;
    forwarded.window = current;
    forwarded.subwindow = 0;
    forwarded.send_event = True;
    XSendEvent(display, current, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&forwarded));
}

// ---------------------------------------------------------------------------------------------
// Text entry

void X11EditorWindow::BeginTextEntry(IControl* control, const TextStyle& style, const Rect& area,
                                     const char* initialText, IPlugParameter* parameter)
{
    // Does nothing without a control or a window, or while an entry is already open. The box model
    // gets the session's text, the control's length limit and, when a parameter is given, a
    // character filter by its kind. If the box window cannot be created the session is closed
    // again, so no entry stays open without a box.
    if (control == nullptr || textEntry.IsOpen() || window == 0)
    {
        return;
    }
    if (!textEntry.Open(control, parameter, style, area, initialText))
    {
        return;
    }
    TextBoxModel::CharacterFilter filter;
    if (parameter != nullptr)
    {
        const int kind = static_cast<int>(parameter->Kind());
        filter = [kind](char c) { return EntryAcceptsCharacter(kind, c); };
    }
    textBoxModel.Open(textEntry.Text(), control->TextEntryLength(), std::move(filter));
    // The area counts its right and bottom edges as inside, so (10,10,60,30) gives a 51 by 21 box.
    const int boxWidth = area.right - area.left + 1;
    const int boxHeight = area.bottom - area.top + 1;
    if (!textBox.Create(display, window, area.left, area.top, boxWidth, boxHeight, false,
                        ButtonPressMask))
    {
        textEntry.Close();
        return;
    }
    DrawTextBoxWindow();
    // Focus stays on the editor window, not the box, so keys reach HandleKey; the box selects only
    // button presses.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
}

void X11EditorWindow::CancelTextEntry()
{
    // Only the session's state changes here; no window is touched.
    textEntry.SetState(TextEntryState::Cancel);
}

void X11EditorWindow::DrawTextBoxWindow()
{
    if (!textBox.IsOpen())
    {
        return;
    }
    DrawTextBox(textBox.Cairo(), textBoxModel, textEntry.Style(), textBox.Width(), textBox.Height(),
                true);
    textBox.Show();
}

void X11EditorWindow::EndTextEntryWindow()
{
    textBox.Destroy();
    // Replacing the model with a default one drops the old text and filter before the next entry.
    textBoxModel = TextBoxModel();
}

void X11EditorWindow::HandleTextBoxEvent(XEvent& event)
{
    if (tooltipShown)
    {
        ClearTooltip();
    }
    if (event.type == Expose)
    {
        textBox.Show();
    }
    else if (event.type == ButtonPress && event.xbutton.button == kButtonLeft)
    {
        // A left click moves the caret to the text position under the click's x, measured with the
        // entry's style and box width, and redraws.
        textBoxModel.PlaceCaret(TextBoxPositionAt(textBox.Cairo(), textBoxModel, textEntry.Style(),
                                                  textBox.Width(), event.xbutton.x));
        DrawTextBoxWindow();
    }
}

// Enter and Escape go to the session and return without touching the box. Any other key edits the
// model, then the session text is refreshed from the model and the box redrawn, even when nothing
// changed. Shift extends the selection on caret moves, Ctrl+A selects all, and only a single
// printable byte is typed, so longer lookups insert nothing.
void X11EditorWindow::HandleTextBoxKey(XKeyEvent& event)
{
    if (tooltipShown)
    {
        ClearTooltip();
    }
    char typed[8] = {};
    KeySym symbol = NoSymbol;
    const int count = XLookupString(&event, typed, sizeof typed, &symbol, nullptr);
    const bool shift = (event.state & ShiftMask) != 0;
    switch (symbol)
    {
    case XK_Return:
    case XK_KP_Enter:
        textEntry.HandleEvent(TextEntryEvent::EnterKey);
        return;
    case XK_Escape:
        textEntry.HandleEvent(TextEntryEvent::EscapeKey);
        return;
    case XK_BackSpace:
        textBoxModel.Backspace();
        break;
    case XK_Delete:
    case XK_KP_Delete:
        textBoxModel.DeleteForward();
        break;
    case XK_Left:
    case XK_KP_Left:
        textBoxModel.MoveCaret(-1, shift);
        break;
    case XK_Right:
    case XK_KP_Right:
        textBoxModel.MoveCaret(1, shift);
        break;
    case XK_Home:
    case XK_KP_Home:
        textBoxModel.MoveCaretHome(shift);
        break;
    case XK_End:
    case XK_KP_End:
        textBoxModel.MoveCaretEnd(shift);
        break;
    default:
        if ((event.state & ControlMask) != 0 && (symbol == XK_a || symbol == XK_A))
        {
            textBoxModel.SelectAll();
        }
        else if (count == 1 && std::isprint(static_cast<unsigned char>(typed[0])) != 0)
        {
            textBoxModel.Type(typed[0]);
        }
        break;
    }
    textEntry.SetText(textBoxModel.Text().c_str());
    DrawTextBoxWindow();
}

// ---------------------------------------------------------------------------------------------
// Popup menu

PopupMenu* X11EditorWindow::ShowPopupMenu(PopupMenu& menu, const Rect& anchor)
{
    // Capture is dropped first because the menu takes the pointer. The menu runs modally in its
    // own loop that keeps painting and ticking the editor, and a full repaint is queued afterwards
    // for what the menu covered. The anchor's bottom-left corner is turned into screen
    // coordinates, so the menu opens below the anchor.
    editor.DropMouseCapture();
    if (display == nullptr)
    {
        return nullptr;
    }
    const bool clickInProgress = hasCapture;
    hasCapture = false;
    ClearTooltip();
    int screenX = 0;
    int screenY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), anchor.left, anchor.bottom,
                          &screenX, &screenY, &child);
    inModalMenu = true;
    X11MenuSession session(
        display, menu, [this](XEvent& event) { HandleEventWhileModal(event); },
        [this]
        {
            PaintPending();
            TickIfDue();
        },
        [this] { return MsUntilDue(); });
    const int command = session.Run(screenX, screenY);
    inModalMenu = false;
    PopupMenu* chosen = command >= 0 ? ResolveMenuCommand(menu, command) : nullptr;
    AddPendingPaint(Rect(0, 0, editor.Width(), editor.Height()));

    // When the menu opened from a press, releaseAfterMenu makes HandleButtonPress send the
    // mouse-up itself. XQueryPointer then checks whether the pressed button is still down, and
    // only then is its coming release suppressed; pressedButton 3 gives Button3Mask.
    if (clickInProgress)
    {
        // Finish the click now; a release of its button still to come is then swallowed.
        releaseAfterMenu = true;
        Window root = 0;
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned mask = 0;
        const unsigned buttonMask = Button1Mask << (pressedButton - 1);
        suppressRelease = XQueryPointer(display, window, &root, &child, &rootX, &rootY, &windowX,
                                        &windowY, &mask) != 0 &&
                          (mask & buttonMask) != 0;
    }
    return chosen;
}

} // namespace kestrune

using kestrune::X11EditorWindow;

// Each IGraphicsX11 owns one X11EditorWindow for its whole life, and each editor call below
// forwards to it.
IGraphicsX11::IGraphicsX11(IPlugBase* plugIn, int widthIn, int heightIn, int frameRateIn)
    : IGraphics(plugIn, widthIn, heightIn, frameRateIn),
      window(std::make_unique<X11EditorWindow>(*this))
{
}

// The window goes first: closing it may still touch the controls, which IGraphics deletes.
IGraphicsX11::~IGraphicsX11()
{
    window.reset();
}

bool IGraphicsX11::PresentArea(const Rect& area)
{
    return window->PresentArea(area);
}
void IGraphicsX11::CancelTextEntry()
{
    window->CancelTextEntry();
}
PopupMenu* IGraphicsX11::ShowPopupMenu(PopupMenu& menu, const Rect& anchor)
{
    return window->ShowPopupMenu(menu, anchor);
}
void IGraphicsX11::BeginTextEntry(IControl* control, const TextStyle& style, const Rect& area,
                                  const char* initialText, IPlugParameter* parameter)
{
    window->BeginTextEntry(control, style, area, initialText, parameter);
}
void* IGraphicsX11::OpenEditorWindow(void* parentWindow)
{
    return window->OpenEditorWindow(parentWindow);
}
void IGraphicsX11::CloseEditorWindow()
{
    window->CloseEditorWindow();
}
void* IGraphicsX11::NativeWindow()
{
    return window->NativeWindow();
}
void IGraphicsX11::Idle()
{
    window->Idle();
}
int IGraphicsX11::MsUntilDue() const
{
    return window->MsUntilDue();
}
void IGraphicsX11::RunUntilClosed()
{
    window->RunUntilClosed();
}
void IGraphicsX11::Post(std::function<void()> task)
{
    window->Post(std::move(task));
}
void IGraphicsX11::SetWindowTitle(const char* title)
{
    window->SetWindowTitle(title);
}
void IGraphicsX11::SetCloseHandler(std::function<void()> handler)
{
    window->SetCloseHandler(std::move(handler));
}
int IGraphicsX11::OpenWindowCount()
{
    // Static, so it counts the open windows of all editors in the process, not just this one.
    return gOpenEditorWindows.load();
}

void IGraphicsX11::SetShmAllowed(bool allowed)
{
    gShmAllowed.store(allowed);
}
_XDisplay* IGraphicsX11::XDisplay() const
{
    return window->XDisplay();
}
unsigned long IGraphicsX11::XWindow() const
{
    return window->XWindow();
}
unsigned long IGraphicsX11::TextBoxWindow() const
{
    return window->TextBoxWindow();
}
unsigned long IGraphicsX11::TooltipWindow() const
{
    return window->TooltipWindow();
}
const std::string& IGraphicsX11::TooltipText() const
{
    return window->TooltipText();
}
const TextEntrySession& IGraphicsX11::TextEntry() const
{
    return window->TextEntry();
}
const kestrune::TextBoxModel& IGraphicsX11::TextBox() const
{
    return window->TextBox();
}
bool IGraphicsX11::UsesShm() const
{
    return window->UsesShm();
}

void IGraphicsX11::PlatformIdle()
{
    Idle();
}

void UseX11Graphics()
{
    SetPlatformGraphicsFactory(&CreateIGraphicsX11);
}

IGraphics* CreateIGraphicsX11(IPlugBase* plug, int width, int height, int frameRate)
{
    return new IGraphicsX11(plug, width, height, frameRate);
}
