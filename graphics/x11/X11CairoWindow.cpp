/*
 * Owns one X window plus a same-sized pixel vector that a cairo RGB24 surface draws into and an
 * X11ImagePresenter copies to the window. Create makes the window and then calls AllocateBuffer,
 * which rebuilds the vector, surface, context and presenter together. Reshape repeats that rebuild
 * for a new size, and Destroy releases them before the window itself. Drawing goes through
 * Cairo(), and nothing reaches the screen until Show flushes the surface and presents the whole
 * buffer.
 */
#include "graphics/x11/X11CairoWindow.h"

#include <algorithm>

namespace kestrune
{

X11CairoWindow::~X11CairoWindow()
{
    Destroy();
}

bool X11CairoWindow::Create(Display* displayIn, Window parent, int xIn, int yIn, int widthIn,
                            int heightIn, bool popup, long eventMask)
{
    // Tearing down first lets an instance be created again without leaking the previous window.
    Destroy();
    if (displayIn == nullptr || parent == 0)
    {
        return false;
    }
    display = displayIn;
    x = xIn;
    y = yIn;
    // Sizes below 1 become 1, because an X window cannot have a zero size and the presenter
    // refuses to open for a 0x0 buffer.
    width = std::max(1, widthIn);
    height = std::max(1, heightIn);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = popup ? True : False;
    // ExposureMask is always added, so Expose events arrive even when the caller's mask lacks it;
    // the menu session answers them with Show.
    attributes.event_mask = eventMask | ExposureMask;
    attributes.background_pixmap = None;
    attributes.save_under = popup ? True : False;
    window =
        XCreateWindow(display, parent, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWEventMask | CWBackPixmap | CWSaveUnder, &attributes);
    if (window == 0 || !AllocateBuffer())
    {
        Destroy();
        return false;
    }
    XMapRaised(display, window);
    return true;
}

bool X11CairoWindow::AllocateBuffer()
{
    ReleaseBuffer();
    // The surface points into the vector, so ReleaseBuffer must already have destroyed the old
    // surface before assign may move the memory. New contents start all zero, which is black.
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                  CAIRO_FORMAT_RGB24, width, height, width * 4);
    cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    {
        return false;
    }
    // The presenter is sized to the buffer, so Present's clipping matches the buffer exactly.
    return presenter.Open(display, window, width, height);
}

void X11CairoWindow::ReleaseBuffer()
{
    presenter.Close();
    if (cr != nullptr)
    {
        cairo_destroy(cr);
        cr = nullptr;
    }
    if (surface != nullptr)
    {
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
}

void X11CairoWindow::Destroy()
{
    ReleaseBuffer();
    if (display != nullptr && window != 0)
    {
        XDestroyWindow(display, window);
        XFlush(display);
    }
    window = 0;
    display = nullptr;
}

void X11CairoWindow::Reshape(int xIn, int yIn, int widthIn, int heightIn)
{
    if (window == 0)
    {
        return;
    }
    x = xIn;
    y = yIn;
    width = std::max(1, widthIn);
    height = std::max(1, heightIn);
    XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    // The buffer is rebuilt and zeroed, so the picture must be drawn again before the next Show.
    AllocateBuffer();
}

void X11CairoWindow::Show()
{
    if (window == 0 || surface == nullptr)
    {
        return;
    }
    cairo_surface_flush(surface);
    presenter.Present(pixels.data(), width, 0, 0, width, height);
}

std::uint32_t X11CairoWindow::PixelAt(int px, int py) const
{
    if (px < 0 || py < 0 || px >= width || py >= height)
    {
        return 0;
    }
    // RGB24 leaves the top byte of each pixel undefined, hence the mask.
    return pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(px)] &
           0xffffffu;
}

} // namespace kestrune
