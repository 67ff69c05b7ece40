// The test host's window on Windows: a fixed-size top-level window whose client area is the
// editor's size; closing it ends the editor run.
#include "apps/aax-host/HostWindow.h"

#include <windows.h>

namespace
{

// The class is registered under this name once per process; later Open calls reuse it.
constexpr const char* kHostWindowClass = "KestruneAaxHostWindow";

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
    {
        // WM_CLOSE is swallowed, so the window is not destroyed. The user-data value, zero since
        // creation, records the close for HandleEvents.
        SetWindowLongPtrA(window, GWLP_USERDATA, 1); // closed by the user
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class HostWindowWin final : public HostWindow
{
public:
    explicit HostWindowWin(HWND window) : window_(window) {}
    ~HostWindowWin() override { DestroyWindow(window_); }
    HostWindowWin(const HostWindowWin&) = delete;
    HostWindowWin& operator=(const HostWindowWin&) = delete;

    uintptr_t NativeId() const override { return reinterpret_cast<uintptr_t>(window_); }

    // Walks the sibling chain from the first child, so only direct children are counted.
    int ChildWindowCount() const override
    {
        int count = 0;
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
        {
            ++count;
        }
        return count;
    }

    bool HandleEvents() override
    {
        MSG message;
        // A null window handle pumps every message of this thread, including the plug-in's child
        // windows, and returns without blocking once the queue is empty.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Stays true until WM_CLOSE has set the user-data flag.
        return GetWindowLongPtrA(window_, GWLP_USERDATA) == 0;
    }

    bool CaptureChild(HostPicture* picture) const override
    {
        // Only the child at the top of the Z order is read back.
        HWND child = GetWindow(window_, GW_CHILD);
        RECT area;
        if (child == nullptr || !GetClientRect(child, &area))
        {
            return false;
        }
        // A client rectangle starts at 0,0, so its right and bottom edges are the width and
        // height.
        picture->width = area.right;
        picture->height = area.bottom;
        picture->pixels.assign(static_cast<size_t>(area.right) * static_cast<size_t>(area.bottom),
                               0);
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = area.right;
        format.bmiHeader.biHeight = -area.bottom; // top-down rows
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        HDC screen = GetDC(child);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // `copied` is false when either the screen copy or the conversion to 32-bit rows fails;
        // the pixels are still returned.
        const bool copied = BitBlt(memory, 0, 0, area.right, area.bottom, screen, 0, 0, SRCCOPY) &&
                            GetDIBits(memory, bitmap, 0, static_cast<UINT>(area.bottom),
                                      picture->pixels.data(), &format, DIB_RGB_COLORS) != 0;
        // The previous bitmap is selected back first, because GDI cannot delete a bitmap that is
        // still selected into a DC.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(child, screen);
        for (uint32_t& pixel : picture->pixels)
        {
            // 32-bit BI_RGB pixels read as uint32_t are 0xXXRRGGBB; clearing the top byte gives
            // the 0x00RRGGBB layout HostPicture promises.
            pixel &= 0x00FFFFFFu;
        }
        return copied;
    }

private:
    HWND window_;
};

} // namespace

std::unique_ptr<HostWindow> HostWindow::Open(int width, int height, const std::string& title,
                                             std::string* error)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHostWindowClass;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&windowClass); // fails harmlessly when a previous window registered it
    // Without a thick frame or maximize box, the user cannot resize the window, so it keeps the
    // editor's size.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, width, height};
    // Grows the rectangle by the caption and borders, so the client area comes out at exactly
    // width × height.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExA(0, kHostWindowClass, title.c_str(), style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
    {
        *error =
            "cannot open the host window (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // The window now belongs to HostWindowWin, whose destructor destroys it.
    return std::make_unique<HostWindowWin>(window);
}
