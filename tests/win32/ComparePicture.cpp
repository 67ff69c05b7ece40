// Compares an editor picture written by `kestrune editor` (PNG) with one a Windows host read
// back from its window (binary PPM, P6): prints how many pixels differ, exits 1 when any does.
//   compare_picture EXPECTED.png ACTUAL.ppm
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// One decoded image, top row first, so pixel (x, y) sits at index y * width + x. Both readers fill
// it the same way, which lets main compare index by index.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB
};

bool ReadPng(const char* path, Picture* picture)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
    const bool read = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (read)
    {
        picture->width = cairo_image_surface_get_width(surface);
        picture->height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < picture->height; ++y)
        {
            // Rows are stride bytes apart, and the stride can exceed width * 4, so each row is
            // found from the stride. Cairo keeps a pixel as a native 32-bit word with alpha in the
            // top byte, so the mask leaves 0x00RRGGBB and alpha plays no part in the comparison.
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < picture->width; ++x)
            {
                picture->pixels.push_back(row[x] & 0x00FFFFFFu);
            }
        }
    }
    // Cairo reports failure through the surface's status, not a null pointer, so the surface is
    // destroyed on both paths.
    cairo_surface_destroy(surface);
    return read;
}

bool ReadPpm(const char* path, Picture* picture)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    file >> magic >> picture->width >> picture->height >> maximum;
    // The >> reads stop before this byte; if it were left in the stream, every pixel would be read
    // one byte late.
    file.get(); // the single white space before the pixels
    if (!file || magic != "P6" || maximum != 255 || picture->width <= 0 || picture->height <= 0)
    {
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    // Counted in size_t so width times height cannot overflow int. A 400 x 300 picture needs
    // exactly 360000 bytes, and a shortfall or a trailing byte refuses the file.
    const size_t count = static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height);
    if (bytes.size() != count * 3)
    {
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        picture->pixels.push_back(
            static_cast<uint32_t>(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]));
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Picture expected;
    Picture actual;
    if (argc != 3 || !ReadPng(argv[1], &expected) || !ReadPpm(argv[2], &actual))
    {
        std::fprintf(stderr, "usage: compare_picture EXPECTED.png ACTUAL.ppm (both readable)\n");
        // Exit code 2 for bad arguments or an unreadable file keeps it apart from 1, which means
        // the pictures differ.
        return 2;
    }
    if (expected.width != actual.width || expected.height != actual.height)
    {
        std::fprintf(stderr, "sizes differ: %d x %d and %d x %d\n", expected.width, expected.height,
                     actual.width, actual.height);
        return 1;
    }
    size_t differing = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i)
    {
        // Every differing pixel is counted, but only the first is printed; with a width of 400,
        // index 805 is reported as pixel (5, 2).
        if (expected.pixels[i] != actual.pixels[i] && differing++ == 0)
        {
            std::fprintf(stderr, "pixel (%zu, %zu): %06X expected, %06X shown\n",
                         i % static_cast<size_t>(expected.width),
                         i / static_cast<size_t>(expected.width), expected.pixels[i],
                         actual.pixels[i]);
        }
    }
    std::printf("%zu of %zu pixels differ\n", differing, expected.pixels.size());
    return differing == 0 ? 0 : 1;
}
