/*
 * Implements the edit box's text model, its painting and its click hit-testing. The caret and the
 * anchor are the two ends of the selection. Every edit first erases the selection, then works at
 * its start. DrawTextBox and TextBoxPositionAt both take the left edge from TextOrigin, so a click
 * maps to the same character positions the text is drawn at.
 */
#include "graphics/x11/X11TextBox.h"

#include <algorithm>
#include <cmath>

namespace kestrune
{
namespace
{

// Inset on each side, so the text has width minus 4 pixels of room.
constexpr double kPaddingPx = 2.0;

double Component(int value)
{
    // Out-of-range components are clamped before scaling to cairo's 0..1: 300 gives 1.0, 128 about
    // 0.502.
    return std::clamp(value, 0, 255) / 255.0;
}

void SelectStyleFont(cairo_t* cr, const TextStyle& style)
{
    const cairo_font_slant_t slant =
        style.style == kTextStyleItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL;
    const cairo_font_weight_t weight =
        style.style == kTextStyleBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
    cairo_select_font_face(cr, style.fontName, slant, weight);
    // A size of 0 or below falls back to 12.
    cairo_set_font_size(cr, style.size > 0 ? style.size : 12);
}

double Advance(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, not the ink width, so trailing spaces count and positions match where
    // cairo_show_text puts the next glyph.
    return extents.x_advance;
}

// Left edge of the text: aligned as the style says while it fits, otherwise scrolled so that
// the caret stays visible (automatic horizontal scrolling).
double TextOrigin(cairo_t* cr, const TextBoxModel& box, const TextStyle& style, int width)
{
    const double textWidth = Advance(cr, box.Text());
    const double room = width - 2 * kPaddingPx;
    if (textWidth <= room)
    {
        switch (style.alignment)
        {
        case kTextAlignLeft:
            return kPaddingPx;
        case kTextAlignRight:
            return width - kPaddingPx - textWidth;
        default:
            return kPaddingPx + (room - textWidth) * 0.5;
        }
    }
    const double caretX = Advance(cr, box.Text().substr(0, static_cast<std::size_t>(box.Caret())));
    // Example: width 100 (room 96) and caret at 150 give origin 2 + (96 - 150) = -52, so the caret
    // sits at 98, the right end of the room. A caret at 40 gives origin 2, and the text starts at
    // the left whatever the alignment.
    return kPaddingPx + std::min(0.0, room - caretX);
}

} // namespace

void TextBoxModel::Open(const std::string& initialText, int maxLengthIn, CharacterFilter filterIn)
{
    text = initialText;
    maxLength = maxLengthIn;
    filter = std::move(filterIn);
    SelectAll();
}

bool TextBoxModel::Type(char character)
{
    if (filter && !filter(character))
    {
        return false;
    }
    const int selected = SelectionEnd() - SelectionStart();
    // Selected characters count as freed. With maxLength 10 and 10 characters, 3 of them selected,
    // 10 - 3 + 1 = 8 is accepted; with nothing selected, 11 is refused and the text stays
    // unchanged.
    if (static_cast<int>(text.size()) - selected + 1 > maxLength)
    {
        return false;
    }
    EraseSelection();
    text.insert(static_cast<std::size_t>(caret), 1, character);
    ++caret;
    anchor = caret;
    return true;
}

void TextBoxModel::EraseSelection()
{
    const int start = SelectionStart();
    text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelectionEnd() - start));
    caret = start;
    anchor = start;
}

void TextBoxModel::Backspace()
{
    if (!HasSelection() && caret > 0)
    {
        // Widens an empty selection by the character before the caret so EraseSelection removes
        // it. At caret 0 nothing is erased.
        anchor = caret - 1;
    }
    EraseSelection();
}

void TextBoxModel::DeleteForward()
{
    if (!HasSelection() && caret < static_cast<int>(text.size()))
    {
        anchor = caret + 1;
    }
    EraseSelection();
}

void TextBoxModel::MoveCaret(int delta, bool extendSelection)
{
    if (!extendSelection && HasSelection())
    {
        // Collapsing a selection lands on its end in the arrow's direction; the size of delta is
        // then ignored.
        caret = delta < 0 ? SelectionStart() : SelectionEnd();
    }
    else
    {
        caret = std::clamp(caret + delta, 0, static_cast<int>(text.size()));
    }
    if (!extendSelection)
    {
        anchor = caret;
    }
}

void TextBoxModel::MoveCaretHome(bool extendSelection)
{
    caret = 0;
    if (!extendSelection)
    {
        anchor = caret;
    }
}

void TextBoxModel::MoveCaretEnd(bool extendSelection)
{
    caret = static_cast<int>(text.size());
    if (!extendSelection)
    {
        anchor = caret;
    }
}

void TextBoxModel::SelectAll()
{
    // Caret at the end, anchor at 0, so the next typed character replaces the whole text.
    anchor = 0;
    caret = static_cast<int>(text.size());
}

void TextBoxModel::PlaceCaret(int position)
{
    caret = std::clamp(position, 0, static_cast<int>(text.size()));
    anchor = caret;
}

void DrawTextBox(cairo_t* cr, const TextBoxModel& box, const TextStyle& style, int width,
                 int height, bool showCaret)
{
    cairo_save(cr);
    cairo_set_source_rgb(cr, Component(style.background.red), Component(style.background.green),
                         Component(style.background.blue));
    cairo_paint(cr);
    SelectStyleFont(cr, style);
    cairo_font_extents_t font{};
    cairo_font_extents(cr, &font);
    const double origin = TextOrigin(cr, box, style, width);
    // Centres the font height vertically: height 20, font height 14 and ascent 11 give a baseline
    // at 3 + 11 = 14.
    const double baseline = (height - font.height) * 0.5 + font.ascent;
    const std::string& text = box.Text();
    auto xAt = [&](int position)
    { return origin + Advance(cr, text.substr(0, static_cast<std::size_t>(position))); };
    if (box.HasSelection())
    {
        const double left = xAt(box.SelectionStart());
        cairo_rectangle(cr, left, baseline - font.ascent, xAt(box.SelectionEnd()) - left,
                        font.height);
        // The selection colour is fixed, not taken from style. It is filled before the text so the
        // glyphs stay on top.
        cairo_set_source_rgb(cr, 0.68, 0.84, 1.0);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, Component(style.foreground.red), Component(style.foreground.green),
                         Component(style.foreground.blue));
    cairo_move_to(cr, origin, baseline);
    cairo_show_text(cr, text.c_str());
    if (showCaret)
    {
        // Floor plus 0.5 centres the 1-pixel line on a pixel column, so it is stroked sharp.
        const double caretX = std::floor(xAt(box.Caret())) + 0.5;
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, caretX, baseline - font.ascent);
        cairo_line_to(cr, caretX, baseline + font.descent);
        cairo_stroke(cr);
    }
    // Undoes the font, colour and path settings made here, leaving cr as the caller set it.
    cairo_restore(cr);
}

int TextBoxPositionAt(cairo_t* cr, const TextBoxModel& box, const TextStyle& style, int width,
                      int x)
{
    cairo_save(cr);
    SelectStyleFont(cr, style);
    const double origin = TextOrigin(cr, box, style, width);
    const std::string& text = box.Text();
    int best = 0;
    // Position 0 is the origin itself. Each later boundary is measured from the text's start, and
    // ties keep the earlier position, so a click left of the text gives 0 and one past its end
    // gives the text length.
    double bestDistance = std::abs(x - origin);
    for (int position = 1; position <= static_cast<int>(text.size()); ++position)
    {
        const double distance =
            std::abs(x - origin - Advance(cr, text.substr(0, static_cast<std::size_t>(position))));
        if (distance < bestDistance)
        {
            best = position;
            bestDistance = distance;
        }
    }
    cairo_restore(cr);
    return best;
}

} // namespace kestrune
