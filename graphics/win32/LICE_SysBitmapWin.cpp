/*
 * Backs LICE_SysBitmap on Windows with a 32-bit DIB section selected into a memory device context
 * that the constructor creates once. Resize asks BitmapGeometry for a plan and reallocates only
 * when told to. ReleaseBitmap and Fail undo the selection and leave the bitmap empty.
 */
#include "graphics/LICE_Bitmap.h"

#include <windows.h>

namespace
{

HDC AsDC(void* handle)
{
    return static_cast<HDC>(handle);
}

} // namespace

LICE_SysBitmap::LICE_SysBitmap(int initialWidth, int initialHeight)
{
    // A memory DC compatible with the screen; every DIB section is selected into it.
    deviceContext = CreateCompatibleDC(nullptr);
    Resize(initialWidth, initialHeight);
}

LICE_SysBitmap::~LICE_SysBitmap()
{
    ReleaseBitmap();
    if (deviceContext)
    {
        DeleteDC(AsDC(deviceContext));
    }
}

void* LICE_SysBitmap::Extended(int, void*)
{
    return nullptr;
}

void LICE_SysBitmap::ReleaseBitmap()
{
    if (bitmap)
    {
        // The earlier object is selected back before deletion, since a bitmap still selected into
        // a DC should not be deleted.
        SelectObject(AsDC(deviceContext), static_cast<HGDIOBJ>(previousSelection));
        DeleteObject(static_cast<HGDIOBJ>(bitmap));
    }
    bitmap = nullptr;
    previousSelection = nullptr;
    bits_ = nullptr;
}

// Reported as a failure, never as success: a caller must not draw into a bitmap that does not
// exist.
bool LICE_SysBitmap::Fail()
{
    ReleaseBitmap();
    geometry_.Clear();
    return false;
}

bool LICE_SysBitmap::Resize(int newWidth, int newHeight)
{
    // Without a device context no bitmap can be made, so the size stays empty.
    if (!deviceContext)
    {
        geometry_.Clear();
        bits_ = nullptr;
        return false;
    }
    switch (geometry_.Plan(newWidth, newHeight, bits_ != nullptr))
    {
    // Unchanged returns false. KeepAllocation returns true and keeps the same pixels.
    case BitmapGeometry::Step::Unchanged:
        return false;
    case BitmapGeometry::Step::Rejected:
        return Fail();
    case BitmapGeometry::Step::KeepAllocation:
        return true;
    case BitmapGeometry::Step::Reallocate:
        break;
    }
    ReleaseBitmap();
    // A plan to 0 x 0 ends here with no allocation and returns false.
    if (geometry_.Empty())
    {
        return false;
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The allocation is RowSpan by RowsHeld pixels, which can exceed the visible width and height.
    info.bmiHeader.biWidth = geometry_.RowSpan();
    info.bmiHeader.biHeight = -geometry_.RowsHeld(); // negative: rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP created =
        CreateDIBSection(AsDC(deviceContext), &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // A handle that came back without pixels is deleted too, and the bitmap falls back to empty.
    if (!created || !pixels)
    {
        if (created)
        {
            DeleteObject(created);
        }
        return Fail();
    }
    bitmap = created;
    bits_ = static_cast<LICE_pixel*>(pixels);
    // The object that this selection replaces is kept for ReleaseBitmap to restore.
    previousSelection = SelectObject(AsDC(deviceContext), created);
    return true;
}
