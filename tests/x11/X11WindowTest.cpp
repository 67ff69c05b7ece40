// The editor in a real X11 window under a private Xvfb, driven by XTest input, checked by
// reading pixels back from the server.
#include <gtest/gtest.h>

#include "tests/x11/X11TestSupport.h"

#include "graphics/x11/X11Menu.h" // after the project headers: it brings in Xlib

#include <memory>

namespace
{

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr Rect kKnobRect{20, 20, 80, 120};
constexpr Rect kMenuRect{120, 20, 200, 44};
constexpr Rect kProbeRect{220, 20, 280, 80};
// Matches SwatchControl::ColourFor(0.0, 30, 40): red 0, green 30 = 0x1e, blue 40 = 0x28, which is
// what the full-window background swatch shows while its value stays 0.
constexpr std::uint32_t kBackground = 0x001e28;

class X11WindowTest : public ::testing::Test
{
protected:
    // Builds the plug-in, editor and swatches, then attaches the editor and starts its thread
    // last, so the editor thread only begins calling Idle once every control exists; after that,
    // editor state is touched through thread->Run.
    void SetUp() override
    {
        if (!XvfbServer::Instance().Start())
        {
            // A skip leaves thread null, which is why TearDown checks it before using it.
            GTEST_SKIP() << "Xvfb is not installed";
        }
        client = std::make_unique<XClient>();
        ASSERT_NE(client->Get(), nullptr);
        plug = std::make_unique<X11TestPlug>();
        editor = new IGraphicsX11(plug.get(), kWidth, kHeight, 30);
        editor->SetHandleMouseOver(true);
        editor->SetShowTooltips(true);
        // The background spans the whole window and is added first; the tests expect each later
        // swatch's colour inside its own rect, over this one.
        background = Add(new SwatchControl(plug.get(), Rect(0, 0, kWidth, kHeight), -1, 30, 40));
        knob = Add(new SwatchControl(plug.get(), kKnobRect, X11TestPlug::kGain, 0, 200));
        // Prompts are enabled so a right click (button 3) opens the text entry on the knob and the
        // popup menu on menuBox.
        knob->SetPromptDisabled(false);
        knob->SetTooltip("Gain knob");
        menuBox = Add(new SwatchControl(plug.get(), kMenuRect, X11TestPlug::kIntegration, 200, 0));
        menuBox->SetPromptDisabled(false);
        probe = Add(new SwatchControl(plug.get(), kProbeRect, -1, 100, 100));
        plug->AttachEditor(editor);
        thread = std::make_unique<EditorThread>(*editor);
    }

    // The window is closed on its own thread, and that thread is joined before plug.reset()
    // deletes the editor, so Idle never runs on a deleted editor.
    void TearDown() override
    {
        if (thread)
        {
            // Run must not be called while a popup menu is open, so tests that open one wait for
            // it to close first.
            thread->Run([this] { editor->CloseEditorWindow(); });
            thread->Stop();
        }
        plug.reset(); // deletes the editor
        client.reset();
    }

    SwatchControl* Add(SwatchControl* control)
    {
        editor->AddControl(control);
        return control;
    }

    // A parent of 0 reaches OpenEditorWindow as a null pointer, giving a top-level window.
    void Open(Window parent = 0)
    {
        void* native = thread->Run(
            [this, parent] { return editor->OpenEditorWindow(reinterpret_cast<void*>(parent)); });
        ASSERT_NE(native, nullptr);
        // (50, 70) lies inside kKnobRect (x 20..80, y 20..120), so the knob's colour there shows
        // that a first frame reached the screen.
        ASSERT_TRUE(WaitUntil([this] { return ScreenPixel(50, 70) == knob->Colour(); }))
            << std::hex << ScreenPixel(50, 70);
    }

    // Editor coordinates to screen coordinates.
    void ToScreen(int x, int y, int& screenX, int& screenY)
    {
        // The origin is queried on every call, so windows moved with XMoveWindow are still mapped
        // correctly.
        const auto window = static_cast<Window>(editor->XWindow());
        client->Origin(window, screenX, screenY);
        screenX += x;
        screenY += y;
    }
    std::uint32_t ScreenPixel(int x, int y)
    {
        int sx = 0;
        int sy = 0;
        ToScreen(x, y, sx, sy);
        return client->Pixel(sx, sy);
    }
    void MoveTo(int x, int y)
    {
        int sx = 0;
        int sy = 0;
        ToScreen(x, y, sx, sy);
        client->MoveTo(sx, sy);
    }
    void ClickAt(int x, int y, unsigned button)
    {
        MoveTo(x, y);
        client->Click(button);
    }
    bool KnobSaw(const std::string& what)
    {
        // The knob's event log is read on the editor thread, where the control records it.
        return thread->Run([this, what] { return knob->Saw(what); });
    }
    // Returns the value in dB, not the knob's 0..1 value: knob 0.8 maps to -15 + 0.8 * 30 = 9 dB.
    double Gain() const { return plug->Param(X11TestPlug::kGain)->Value(); }

    std::unique_ptr<XClient> client;
    std::unique_ptr<X11TestPlug> plug;
    IGraphicsX11* editor = nullptr;
    SwatchControl* background = nullptr;
    SwatchControl* knob = nullptr;
    SwatchControl* menuBox = nullptr;
    SwatchControl* probe = nullptr;
    std::unique_ptr<EditorThread> thread;
};

// The parameter chooses whether the editor may present through shared memory (true) or must use
// plain image uploads (false).
class X11PresentTest : public X11WindowTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(X11PresentTest, WindowShowsTheBackingBitmap)
{
    IGraphicsX11::SetShmAllowed(GetParam());
    Open();
    // The static setting is reset right after Open, so the false case does not carry over to later
    // tests.
    IGraphicsX11::SetShmAllowed(true);
    EXPECT_EQ(editor->UsesShm(), GetParam());
    EXPECT_EQ(IGraphicsX11::OpenWindowCount(), 1);
    EXPECT_EQ(ScreenPixel(5, 5), kBackground);
    EXPECT_EQ(ScreenPixel(kWidth - 1, kHeight - 1), kBackground);
    // Gain's default of 0 dB sits halfway through -15..15, so 0.5; the menu's default item 1 of 4
    // gives 1/3.
    EXPECT_EQ(ScreenPixel(kKnobRect.left, kKnobRect.top), SwatchControl::ColourFor(0.5, 0, 200));
    EXPECT_EQ(ScreenPixel(kMenuRect.right - 1, kMenuRect.bottom - 1),
              SwatchControl::ColourFor(1.0 / 3.0, 200, 0));

    // A value change from the parameter side shows at a following tick.
    thread->Run([this] { editor->UpdateControlsForParameter(X11TestPlug::kGain, 1.0, true); });
    // Value 1.0 gives red 255, so 0xff00c8 with the knob's blue of 200 (0xc8).
    EXPECT_TRUE(WaitUntil([this] { return ScreenPixel(50, 70) == 0xff00c8; }));

    thread->Run([this] { editor->CloseEditorWindow(); });
    EXPECT_EQ(IGraphicsX11::OpenWindowCount(), 0);
    EXPECT_EQ(editor->NativeWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ShmAndPutImage, X11PresentTest, ::testing::Values(true, false));

TEST_F(X11WindowTest, ChildWindowReopensInPlaceWithItsValues)
{
    Window parent = XCreateSimpleWindow(client->Get(), client->Root(), 0, 0, 500, 400, 0, 0, 0);
    XMapWindow(client->Get(), parent);
    XSync(client->Get(), False);
    Open(parent);
    // The test's own connection moves the child, so the editor must read its position back from
    // the server to keep it.
    XMoveWindow(client->Get(), static_cast<Window>(editor->XWindow()), 30, 40);
    XSync(client->Get(), False);
    thread->Run([this] { editor->UpdateControlsForParameter(X11TestPlug::kGain, 0.75, true); });

    // A second Open while a window is open must leave one window in the same spot, still showing
    // the value of 0.75.
    Open(parent); // replaces the open window
    EXPECT_EQ(IGraphicsX11::OpenWindowCount(), 1);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(client->Get(), static_cast<Window>(editor->XWindow()), parent, 0, 0, &x,
                          &y, &child);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(ScreenPixel(50, 70), SwatchControl::ColourFor(0.75, 0, 200));

    thread->Run([this] { editor->CloseEditorWindow(); });
    Open(parent);
    EXPECT_EQ(ScreenPixel(50, 70), SwatchControl::ColourFor(0.75, 0, 200));
    thread->Run([this] { editor->CloseEditorWindow(); });
    XDestroyWindow(client->Get(), parent);
    XSync(client->Get(), False);
}

TEST_F(X11WindowTest, TwoEditorsInOneProcessHaveTheirOwnWindows)
{
    X11TestPlug secondPlug;
    auto* second = new IGraphicsX11(&secondPlug, 120, 80, 30);
    auto* swatch = new SwatchControl(&secondPlug, Rect(0, 0, 120, 80), X11TestPlug::kGain, 50, 0);
    second->AddControl(swatch);
    secondPlug.AttachEditor(second);
    // Declared after secondPlug, so it is destroyed first and its thread stops before secondPlug
    // goes away.
    EditorThread secondThread(*second);

    Open();
    void* secondWindow = secondThread.Run([second] { return second->OpenEditorWindow(nullptr); });
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_NE(secondWindow, editor->NativeWindow());
    EXPECT_EQ(IGraphicsX11::OpenWindowCount(), 2);
    // (600, 600) puts the 120x80 second window where the probe point (610, 610) falls inside it.
    XMoveWindow(client->Get(), static_cast<Window>(second->XWindow()), 600, 600);
    XSync(client->Get(), False);

    thread->Run([this] { editor->CloseEditorWindow(); });
    EXPECT_EQ(IGraphicsX11::OpenWindowCount(), 1);
    secondThread.Run([second]
                     { second->UpdateControlsForParameter(X11TestPlug::kGain, 1.0, true); });
    // Red 255 for value 1.0 with green 50 (0x32) and blue 0 gives 0xff3200.
    EXPECT_TRUE(WaitUntil([this] { return client->Pixel(610, 610) == 0xff3200; }))
        << std::hex << client->Pixel(610, 610);
    secondThread.Run([second] { second->CloseEditorWindow(); });
    EXPECT_EQ(IGraphicsX11::OpenWindowCount(), 0);
    secondThread.Stop();
}

TEST_F(X11WindowTest, DragKeepsReachingThePressedControlOutsideTheWindow)
{
    Open();
    // The press lands at y 100 and the pointer then climbs to y 70, a total of 30 pixels up.
    MoveTo(50, 100);
    client->Button(1, true);
    MoveTo(50, 85);
    MoveTo(50, 70);
    MoveTo(kWidth + 40, 70); // outside: horizontal moves do not change a vertical knob
    client->Button(1, false);
    // Up 30 pixels over a 100-pixel target at gearing 1: +0.3.
    ASSERT_TRUE(WaitUntil([this] { return KnobSaw("up"); }));
    // 0.5 + 30 / 100 = 0.8; the move outside the window still reached the knob but did not change
    // it.
    EXPECT_NEAR(knob->GetValue(), 0.8, 1e-9);
    EXPECT_NEAR(Gain(), 9.0, 1e-9);
    // A drag counts as one host gesture: one begin and one end.
    EXPECT_EQ(plug->GestureCount(IPlugHeadless::HostEvent::Kind::BeginGesture), 1);
    EXPECT_EQ(plug->GestureCount(IPlugHeadless::HostEvent::Kind::EndGesture), 1);
    EXPECT_TRUE(WaitUntil([this] { return ScreenPixel(50, 70) == knob->Colour(); }));
}

TEST_F(X11WindowTest, QuickSecondClickIsADoubleClickAndWheelTurnsTheKnob)
{
    Open();
    // Button 4 is wheel up and 5 is wheel down; one notch moves the knob by 0.01.
    ClickAt(50, 70, 4); // wheel up: one notch
    ASSERT_TRUE(WaitUntil([this] { return KnobSaw("wheel1"); }));
    EXPECT_NEAR(knob->GetValue(), 0.51, 1e-9);
    client->Click(5);
    ASSERT_TRUE(WaitUntil([this] { return KnobSaw("wheel-1"); }));
    EXPECT_NEAR(knob->GetValue(), 0.5, 1e-9);

    thread->Run([this] { knob->ApplyUserValue(0.9); });
    // The pointer is still at (50, 70) from ClickAt, so both quick clicks land on the knob.
    client->Click(1);
    client->Click(1);
    ASSERT_TRUE(WaitUntil([this] { return KnobSaw("double"); }));
    EXPECT_NEAR(knob->GetValue(), 0.5, 1e-9) << "double-click restores the default";
}

TEST_F(X11WindowTest, HoverShowsTheTooltipAndLeavingTheWindowClearsIt)
{
    Open();
    // Starting on the background makes the move onto the knob an entry, which logs "over".
    MoveTo(5, 5);
    MoveTo(50, 70);
    ASSERT_TRUE(WaitUntil([this] { return KnobSaw("over"); }));
    ASSERT_TRUE(
        WaitUntil([this] { return thread->Run([this] { return editor->TooltipWindow(); }) != 0; }));
    EXPECT_EQ(thread->Run([this] { return editor->TooltipText(); }), "Gain knob");

    MoveTo(kWidth + 50, kHeight + 50);
    ASSERT_TRUE(WaitUntil([this] { return KnobSaw("out"); }));
    EXPECT_EQ(thread->Run([this] { return editor->TooltipWindow(); }), 0u);
    // Leaving the window also clears the hovered control index, giving -1.
    EXPECT_EQ(thread->Run([this] { return editor->MouseOverIndex(); }), -1);
}

TEST_F(X11WindowTest, ClickClearsTheTooltip)
{
    Open();
    MoveTo(50, 70);
    ASSERT_TRUE(
        WaitUntil([this] { return thread->Run([this] { return editor->TooltipWindow(); }) != 0; }));
    client->Click(1);
    EXPECT_TRUE(
        WaitUntil([this] { return thread->Run([this] { return editor->TooltipWindow(); }) == 0; }));
}

// The popup menu window hangs from the anchor's lower-left corner; row i of it starts at
// border + i rows.
struct MenuFixture
{
    // window is the menu's window; x and y are its top-left corner in screen coordinates.
    Window window = 0;
    int x = 0;
    int y = 0;
    int RowCentreY(int row) const
    {
        // Adds half a row so the point falls inside row `row`, past the top border.
        return y + kestrune::kMenuBorderPx + row * kestrune::kMenuRowHeightPx +
               kestrune::kMenuRowHeightPx / 2;
    }
};

TEST_F(X11WindowTest, PopupMenuShowsTheCheckedTextAndChoosesAnItem)
{
    Open();
    // (150, 30) lies inside kMenuRect (x 120..200, y 20..44).
    ClickAt(150, 30, 3);
    MenuFixture menu;
    ASSERT_TRUE(WaitUntil([&] { return !client->Popups().empty(); }));
    menu.window = client->Popups().front();
    client->Origin(menu.window, menu.x, menu.y);
    int anchorX = 0;
    int anchorY = 0;
    ToScreen(kMenuRect.left, kMenuRect.bottom, anchorX, anchorY);
    EXPECT_EQ(menu.x, anchorX);
    EXPECT_EQ(menu.y, anchorY);
    int menuWidth = 0;
    int menuHeight = 0;
    client->Geometry(menu.window, menuWidth, menuHeight);
    // Four rows for the four Integration items, plus the border at the top and bottom.
    EXPECT_EQ(menuHeight, 4 * kestrune::kMenuRowHeightPx + 2 * kestrune::kMenuBorderPx);

    // The check mark is drawn in the gutter of "1s" (row 1) only.
    auto darkInGutter = [&](int row)
    {
        int dark = 0;
        // Scans a 14x12-pixel patch near the row's left edge and counts pixels whose low (blue)
        // byte is below 0x60.
        const int top = menu.RowCentreY(row) - kestrune::kMenuRowHeightPx / 2;
        for (int y = top + 4; y < top + 16; ++y)
        {
            for (int x = menu.x + 4; x < menu.x + 18; ++x)
            {
                dark += (client->Pixel(x, y) & 0xff) < 0x60 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_GT(darkInGutter(1), 5);
    EXPECT_EQ(darkInGutter(0), 0);
    EXPECT_EQ(darkInGutter(3), 0);

    // Row 3 is "4s", item index 3, which the parameter holds as 3.0.
    client->MoveTo(menu.x + 30, menu.RowCentreY(3));
    client->Click(1);
    ASSERT_TRUE(
        WaitUntil([this] { return plug->Param(X11TestPlug::kIntegration)->Value() == 3.0; }));
    EXPECT_TRUE(WaitUntil([&] { return client->Popups().empty(); }));
    // The click that opened the menu ends as a whole click: the host gesture is closed.
    EXPECT_EQ(plug->GestureCount(IPlugHeadless::HostEvent::Kind::BeginGesture),
              plug->GestureCount(IPlugHeadless::HostEvent::Kind::EndGesture));
}

TEST_F(X11WindowTest, PopupMenuDismissedOutsideChangesNothing)
{
    Open();
    ClickAt(150, 30, 3);
    // The outside click is only waited on once the menu holds the pointer grab, so the dismissal
    // goes through the menu.
    ASSERT_TRUE(WaitUntil([&] { return !client->Popups().empty() && client->PointerGrabbed(); }));
    client->MoveTo(900, 900);
    client->Click(1);
    ASSERT_TRUE(WaitUntil([&] { return client->Popups().empty(); }));
    EXPECT_EQ(plug->Param(X11TestPlug::kIntegration)->Value(), 1.0);
    // An empty task only runs after the menu's modal loop returns, so the gesture counts below are
    // read once the menu is done.
    thread->Run([] {}); // the menu loop has returned
    EXPECT_EQ(plug->GestureCount(IPlugHeadless::HostEvent::Kind::BeginGesture),
              plug->GestureCount(IPlugHeadless::HostEvent::Kind::EndGesture));
}

class X11TextEntryTest : public X11WindowTest
{
protected:
    // A right click on the knob opens the text entry for Gain.
    void OpenEntry()
    {
        ClickAt(50, 70, 3);
        ASSERT_TRUE(WaitUntil(
            [this] { return thread->Run([this] { return editor->TextBoxWindow(); }) != 0; }));
    }
    std::string BoxText()
    {
        return thread->Run([this] { return editor->TextBox().Text(); });
    }
    bool EntryClosed()
    {
        // Both must hold: the entry state is closed and its box window is gone.
        return thread->Run(
            [this] { return !editor->TextEntry().IsOpen() && editor->TextBoxWindow() == 0; });
    }
};

TEST_F(X11TextEntryTest, EnterAppliesTheTypedNumberAndLettersCannotBeTyped)
{
    Open();
    OpenEntry();
    // Gain's default of 0 dB is shown as "0.0".
    EXPECT_EQ(BoxText(), "0.0") << "the box opens with the value's text";
    // The trailing 'x' must be rejected, leaving "12.5".
    client->Type("12.5x");
    ASSERT_TRUE(WaitUntil([this] { return BoxText() == "12.5"; })) << BoxText();
    client->Key(XK_Return);
    ASSERT_TRUE(WaitUntil([this] { return EntryClosed(); }));
    EXPECT_NEAR(Gain(), 12.5, 1e-9);
    EXPECT_TRUE(WaitUntil([this] { return ScreenPixel(50, 70) == knob->Colour(); }));
}

TEST_F(X11TextEntryTest, TextIsLimitedToTheControlsEntryLength)
{
    Open();
    OpenEntry();
    client->Type("1234567890");
    // Only the first 7 of the 10 typed digits are kept.
    ASSERT_TRUE(WaitUntil([this] { return BoxText().size() == 7; }));
    EXPECT_EQ(BoxText(), "1234567");
    client->Key(XK_Escape);
    EXPECT_TRUE(WaitUntil([this] { return EntryClosed(); }));
}

TEST_F(X11TextEntryTest, EscapeAndWheelCancel)
{
    Open();
    for (const bool byWheel : {false, true})
    {
        OpenEntry();
        client->Type("7");
        ASSERT_TRUE(WaitUntil([this] { return BoxText() == "7"; }));
        if (byWheel)
        {
            // (250, 150) lies on the background, below the probe's rect (y 20..80).
            MoveTo(250, 150);
            client->Click(4);
        }
        else
        {
            client->Key(XK_Escape);
        }
        ASSERT_TRUE(WaitUntil([this] { return EntryClosed(); })) << byWheel;
        // Either way of cancelling leaves Gain at its default of 0 dB.
        EXPECT_EQ(Gain(), 0.0) << byWheel;
    }
}

TEST_F(X11TextEntryTest, ClickElsewhereCommitsAndReachesNoControl)
{
    Open();
    OpenEntry();
    client->Type("-3");
    ASSERT_TRUE(WaitUntil([this] { return BoxText() == "-3"; }));
    // (250, 50) lies inside kProbeRect.
    ClickAt(250, 50, 1); // on the probe control
    ASSERT_TRUE(WaitUntil([this] { return EntryClosed(); }));
    EXPECT_NEAR(Gain(), -3.0, 1e-9);
    // The click that commits the entry must not also reach the probe underneath.
    EXPECT_FALSE(thread->Run([this] { return probe->Saw("down") || probe->Saw("up"); }));
}

TEST_F(X11TextEntryTest, ClosingTheWindowEndsTheEntryWithoutApplyingIt)
{
    Open();
    OpenEntry();
    client->Type("5");
    ASSERT_TRUE(WaitUntil([this] { return BoxText() == "5"; }));
    thread->Run([this] { editor->CloseEditorWindow(); });
    // Run has already waited for the close on the editor thread, so no WaitUntil is needed here.
    EXPECT_TRUE(EntryClosed());
    EXPECT_EQ(Gain(), 0.0);

    Open();
    OpenEntry(); // a new prompt opens a new box
    client->Type("4");
    client->Key(XK_Return);
    ASSERT_TRUE(WaitUntil([this] { return EntryClosed(); }));
    EXPECT_NEAR(Gain(), 4.0, 1e-9);
}

TEST_F(X11WindowTest, UnhandledKeysGoToTheHostWindow)
{
    Window host = XCreateSimpleWindow(client->Get(), client->Root(), 0, 0, 500, 400, 0, 0, 0);
    // Selecting key events on the host puts any keys the editor forwards into the test's own
    // queue.
    XSelectInput(client->Get(), host, KeyPressMask | KeyReleaseMask);
    XMapWindow(client->Get(), host);
    XSync(client->Get(), False);
    Open(host);
    // The click gives the editor focus without touching a control, so the key is one no control
    // handles.
    ClickAt(5, 5, 1); // focus to the editor, pointer over the background
    client->Key(XK_a);
    XEvent event{};
    ASSERT_TRUE(WaitUntil(
        [&] { return XCheckTypedWindowEvent(client->Get(), host, KeyPress, &event) != 0; }));
    // send_event is set for events sent by a client rather than made by the server, so the key
    // arrived as a forwarded copy.
    EXPECT_TRUE(event.xkey.send_event);
    EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_a));
    thread->Run([this] { editor->CloseEditorWindow(); });
    XDestroyWindow(client->Get(), host);
    XSync(client->Get(), False);
}

} // namespace
