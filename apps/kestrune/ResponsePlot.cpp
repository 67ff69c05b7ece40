/*
 * Turns a snapshot of the equaliser into a PNG plot. CollectResponseData copies the gains,
 * analysed band levels, sample rate and bypass flag out of the plug-in's engine.
 * WriteResponsePicture builds a BandResponse from those gains, or from flat gains when bypassed,
 * and widens the gain axis past ±18 dB if a gain or the sampled curve needs it. It then paints the
 * background, grid, optional level bars, curve, gain points and title, in that order, onto one
 * cairo image surface and hands that surface to WritePng. Axes maps frequency logarithmically and
 * decibels linearly into the fixed 900×520 plot area that every drawing helper shares.
 */
#include "apps/kestrune/ResponsePlot.h"

#include "controls/CurveColours.h"
#include "engine/BandResponse.h"
#include "plugin/VantorKestrune.h"
#include "product/Decibels.h"
#include "resources/ModuleResources.h"
#include "session/EditorPicture.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace kestrune
{

namespace
{

constexpr int kWidth = 900;
constexpr int kHeight = 520;
// The plot area is inset 70 px left and right, 40 px at the top and 50 px at the bottom, leaving
// room for the axis labels; the right margin holds the level labels.
constexpr double kPlotLeft = 70.0;
constexpr double kPlotRight = kWidth - 70.0;
constexpr double kPlotTop = 40.0;
constexpr double kPlotBottom = kHeight - 50.0;
constexpr double kLowHz = 20.0;
constexpr double kHighHz = 20000.0;
constexpr double kLevelFloorDb = -72.0; // bottom of the level axis
constexpr double kPi = 3.14159265358979323846;

void SetColour(cairo_t* cr, const CurveColour& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, alpha);
}

// The editor's label font, read from the module's resources like the editor does.
class EditorFont
{
public:
    // Each failing step returns early and leaves the later handles null; the destructor and Use
    // act only on non-null handles, so without the font Use still sets the size on cairo's current
    // face.
    EditorFont()
    {
        ResourceBytes bytes;
        if (!FindModuleResource(nullptr, kFontTitilliumLabels, kResourceTypeRawData, bytes))
            return;
        if (FT_Init_FreeType(&library_) != 0)
            return;
        if (FT_New_Memory_Face(library_, bytes.data, static_cast<FT_Long>(bytes.size), 0, &face_) !=
            0)
            return;
        fontFace_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
    }
    // Released in reverse order of creation: the cairo face first, then the FreeType face, then
    // the library.
    ~EditorFont()
    {
        if (fontFace_)
            cairo_font_face_destroy(fontFace_);
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    EditorFont(const EditorFont&) = delete;
    EditorFont& operator=(const EditorFont&) = delete;

    void Use(cairo_t* cr, double size) const
    {
        if (fontFace_)
            cairo_set_font_face(cr, fontFace_);
        cairo_set_font_size(cr, size);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    cairo_font_face_t* fontFace_ = nullptr;
};

// Text whose anchor point is placed by alignment fractions (0 left/top, 0.5 centre, 1 right).
void ShowText(cairo_t* cr, const char* text, double x, double y, double alignX, double alignY)
{
    // Subtracting the bearings puts the top-left of the ink box at (x, y), and the fractions then
    // shift it by its width and height; for example, alignX 0.5 on text 40 px wide moves the ink
    // 20 px left, centring it on x.
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, x - extents.x_bearing - extents.width * alignX,
                  y - extents.y_bearing - extents.height * alignY);
    cairo_show_text(cr, text);
}

// Maps frequency and decibels to pixels in the plot area; gainRangeDb is its only state and may be
// enlarged by WriteResponsePicture before anything is drawn.
struct Axes
{
    double gainRangeDb = 18.0; // symmetric: -range .. +range

    double X(double freqHz) const
    {
        // Position on the log scale, unclamped: 20 Hz gives t 0 and 20 kHz gives t 1; the
        // geometric midpoint, about 632 Hz, gives t 0.5, which is x 70 + 0.5·760 = 450.
        const double t = std::log(freqHz / kLowHz) / std::log(kHighHz / kLowHz);
        return kPlotLeft + t * (kPlotRight - kPlotLeft);
    }
    double YGain(double db) const
    {
        // -range maps to the bottom, +range to the top and 0 dB to the middle, and values outside
        // the range are clamped to the edge; with range 18, +9 dB gives t 0.75 and y = 470 −
        // 0.75·430 = 147.5.
        const double t = (db + gainRangeDb) / (2.0 * gainRangeDb);
        return kPlotBottom - std::clamp(t, 0.0, 1.0) * (kPlotBottom - kPlotTop);
    }
    double YLevel(double db) const
    {
        // The level axis runs from -72 dBFS at the bottom to 0 dBFS at the top; -36 dBFS gives t
        // 0.5 and y 255.
        const double t = (db - kLevelFloorDb) / -kLevelFloorDb;
        return kPlotBottom - std::clamp(t, 0.0, 1.0) * (kPlotBottom - kPlotTop);
    }
};

std::string FrequencyText(double hz)
{
    // %g drops trailing zeros, so 1000 prints as 1k, 2000 as 2k and 500 as 500.
    char text[16];
    if (hz >= 1000.0)
        std::snprintf(text, sizeof text, "%gk", hz / 1000.0);
    else
        std::snprintf(text, sizeof text, "%g", hz);
    return text;
}

void DrawGrid(cairo_t* cr, const Axes& axes, const EditorFont& font, bool showLevels)
{
    cairo_set_line_width(cr, 1.0);
    font.Use(cr, 12.0);
    static constexpr double kGridHz[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    for (double hz : kGridHz)
    {
        // Rounding to a whole pixel and adding 0.5 centres each 1 px line on a pixel column, so it
        // draws sharp instead of being spread over two columns.
        const double x = std::round(axes.X(hz)) + 0.5;
        SetColour(cr, kCurveGrid);
        cairo_move_to(cr, x, kPlotTop);
        cairo_line_to(cr, x, kPlotBottom);
        cairo_stroke(cr);
        SetColour(cr, kCurveText);
        ShowText(cr, FrequencyText(hz).c_str(), x, kPlotBottom + 8.0, 0.5, 0.0);
    }
    // Lines every 6 dB for the default ±18 range, giving seven lines, and every 12 dB once the
    // range is widened; ±24, for example, gives five lines.
    const double stepDb = axes.gainRangeDb > 18.0 ? 12.0 : 6.0;
    // The 1e-9 tolerance keeps the top line if the repeated addition drifts below +range.
    for (double db = -axes.gainRangeDb; db <= axes.gainRangeDb + 1e-9; db += stepDb)
    {
        const double y = std::round(axes.YGain(db)) + 0.5;
        // The 0 dB line is drawn in the text colour at 60% opacity so it stands out from the rest
        // of the grid.
        SetColour(cr, db == 0.0 ? kCurveText : kCurveGrid, db == 0.0 ? 0.6 : 1.0);
        cairo_move_to(cr, kPlotLeft, y);
        cairo_line_to(cr, kPlotRight, y);
        cairo_stroke(cr);
        char text[16];
        std::snprintf(text, sizeof text, "%+.0f", db);
        SetColour(cr, kCurveText);
        // %+.0f would print 0 as "+0", so the zero line gets its own label.
        ShowText(cr, db == 0.0 ? "0" : text, kPlotLeft - 8.0, y, 1.0, 0.5);
    }
    SetColour(cr, kCurveText);
    ShowText(cr, "Hz", (kPlotLeft + kPlotRight) * 0.5, kHeight - 14.0, 0.5, 0.5);
    ShowText(cr, "dB", kPlotLeft - 40.0, kPlotTop - 22.0, 0.5, 0.5);
    if (!showLevels)
        return;
    SetColour(cr, kCurveLevelBar);
    // Seven labels, from -72 to 0 dBFS in 12 dB steps, placed to the right of the plot in the bar
    // colour.
    for (double db = kLevelFloorDb; db <= 0.0; db += 12.0)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.0f", db);
        ShowText(cr, text, kPlotRight + 8.0, axes.YLevel(db), 0.0, 0.5);
    }
    ShowText(cr, "level dBFS", kPlotRight + 30.0, kPlotTop - 22.0, 0.5, 0.5);
}

void DrawLevelBars(cairo_t* cr, const Axes& axes, const ResponseData& data)
{
    // Every bar is added to one path and filled once at the end, all at the same 55% opacity.
    SetColour(cr, kCurveLevelBar, 0.55);
    for (int band = 0; band < kBandCount; ++band)
    {
        const double level = std::fabs(data.bandLevelsLinear[static_cast<size_t>(band)]);
        // Written as !(level > 0) so that both zero and NaN are skipped; AmplitudeDb only ever
        // sees positive amplitudes.
        if (!(level > 0.0))
            continue;
        const double db = AmplitudeDb(level);
        const double x = axes.X(AudioPlugin::BandFrequencyHz(band));
        const double top = axes.YLevel(db);
        // Each bar is 12 px wide, centred on the band frequency, and reaches from the level down
        // to the plot bottom; levels under -72 dBFS clamp to a zero-height bar.
        cairo_rectangle(cr, x - 6.0, top, 12.0, kPlotBottom - top);
    }
    cairo_fill(cr);
}

void DrawCurve(cairo_t* cr, const Axes& axes, const BandResponse& response)
{
    SetColour(cr, kCurveAccent);
    cairo_set_line_width(cr, 2.0);
    // One sample per horizontal pixel: 760 steps spaced evenly on the log scale, so step i falls
    // on column kPlotLeft + i, with i 0 at 20 Hz and i 760 at 20 kHz.
    const int steps = static_cast<int>(kPlotRight - kPlotLeft);
    for (int i = 0; i <= steps; ++i)
    {
        const double hz = kLowHz * std::pow(kHighHz / kLowHz, static_cast<double>(i) / steps);
        const double y = axes.YGain(response.MagnitudeDb(hz));
        if (i == 0)
            cairo_move_to(cr, axes.X(hz), y);
        else
            cairo_line_to(cr, axes.X(hz), y);
    }
    cairo_stroke(cr);
}

void DrawGainPoints(cairo_t* cr, const Axes& axes, const ResponseData& data)
{
    for (int band = 0; band < kBandCount; ++band)
    {
        const double x = axes.X(AudioPlugin::BandFrequencyHz(band));
        const double y = axes.YGain(data.bandGainsDb[static_cast<size_t>(band)]);
        // Starting a new sub-path keeps the circles from being joined by lines; all the circles
        // are filled with the background to hide the curve beneath them and then outlined in one
        // stroke.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 3.5, 0.0, 2.0 * kPi);
    }
    SetColour(cr, kCurveBackground);
    cairo_fill_preserve(cr);
    SetColour(cr, kCurveAccent);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

} // namespace

// Copies the engine's state into a snapshot so drawing needs no plug-in; showLevels comes from the
// caller and is not read from the engine.
ResponseData CollectResponseData(const VantorKestrune& plug, bool showLevels)
{
    ResponseData data;
    data.sampleRateHz = plug.SampleRate();
    const AudioPlugin& engine = plug.Engine();
    data.bandGainsDb = engine.bandGains;
    data.bandLevelsLinear = engine.bandLevels;
    data.showLevels = showLevels;
    data.bypassed = engine.eqBypass;
    return data;
}

void WriteResponsePicture(const ResponseData& data, const std::string& path,
                          const std::vector<std::string>& inputs)
{
    // When bypassed the curve is drawn from all-zero gains and so is a flat 0 dB line, while the
    // gain points still show the stored gains.
    const std::array<double, kBandCount> flat{};
    const BandResponse response(data.sampleRateHz, data.bypassed ? flat : data.bandGainsDb);
    Axes axes;
    double largestDb = 0.0;
    for (double gain : data.bandGainsDb)
        largestDb = std::max(largestDb, std::fabs(gain));
    // Samples the curve at 201 log-spaced points from 20 Hz up by a factor of 1000, to 20 kHz, so
    // the axis also fits overshoot between bands that the gains alone would not show.
    for (int i = 0; i <= 200; ++i)
        largestDb = std::max(largestDb,
                             std::fabs(response.MagnitudeDb(kLowHz * std::pow(1000.0, i / 200.0))));
    // The range grows to the next multiple of 12: a largest value of 19.5 dB gives ceil(1.625) =
    // 2, so ±24; at 18 dB or less the default ±18 stays.
    if (largestDb > 18.0)
        axes.gainRangeDb = std::ceil(largestDb / 12.0) * 12.0;

    // RGB24 has no alpha channel; the background paint below covers every pixel.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    SetColour(cr, kCurveBackground);
    cairo_paint(cr);
    // The font is loaded once per picture and must outlive all the drawing below, which uses its
    // face.
    const EditorFont font;
    DrawGrid(cr, axes, font, data.showLevels);
    if (data.showLevels)
        DrawLevelBars(cr, axes, data);
    DrawCurve(cr, axes, response);
    DrawGainPoints(cr, axes, data);
    font.Use(cr, 14.0);
    SetColour(cr, kCurveText);
    ShowText(cr, data.bypassed ? "Equaliser response (Bypass EQ on: flat)" : "Equaliser response",
             kPlotLeft, 14.0, 0.0, 0.5);

    // Drawing is finished, so the context goes first; the surface is then destroyed on both the
    // success path and the exception path.
    cairo_destroy(cr);
    try
    {
        WritePng(surface, path, inputs);
    }
    catch (...)
    {
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_surface_destroy(surface);
}

} // namespace kestrune
