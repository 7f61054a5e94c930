// Draws the application's pictures from their description (resources/artwork/artwork.txt) into
// PNG files at 2 pixels a point, named NAME@2x.png, while the project builds:
//   artwork-maker LIST OUTPUT_FOLDER STAMP_FILE
// The folder is filled afresh, so a picture dropped from the list does not linger, and the stamp
// file is written last, for the build to know the pictures are complete.

#include "ArtworkList.h"
#include "Glyphs.h"
#include "GifWriter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

// Pixels per point: surfaces are sized points times kScale and each context is scaled by it, so
// drawing code works in points and 1 / kScale is one pixel.
constexpr double kScale = 2;
constexpr double kPi = std::numbers::pi;
constexpr const char* kFont = "Noto Sans CJK SC";

// Channels run from 0 to 1, the range cairo takes, and alpha defaults to opaque.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Accepts "#RRGGBB" or "#RRGGBBAA" in hex, told apart by length; any other text, or digits sscanf
// cannot read, throws with the text quoted. For example "#19A543" gives r = 25 / 255, g = 165 /
// 255, b = 67 / 255 and alpha 1.
Rgba colour(const std::string& text)
{
    unsigned r = 0, g = 0, b = 0, a = 255;
    const bool ok = text.size() == 9 ? std::sscanf(text.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4
                                     : text.size() == 7 && std::sscanf(text.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3;
    if (!ok) throw std::runtime_error("\"" + text + "\" is not a colour");
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

void setColour(cairo_t* c, const Rgba& rgba) { cairo_set_source_rgba(c, rgba.r, rgba.g, rgba.b, rgba.a); }

void roundedRect(cairo_t* c, double x, double y, double w, double h, double r)
{
    // Cuts the radius to half the shorter side so opposite corners never overlap: r = 5 on a
    // 6-point-high rectangle becomes 3, giving fully round ends.
    r = std::min({r, w / 2, h / 2});
    // new_sub_path lets the rectangle join a path that already holds other shapes, as the tail in
    // drawBubble is added after it.
    cairo_new_sub_path(c);
    cairo_arc(c, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(c, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(c, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(c, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(c);
}

// Text centred on (x, y), in the application's font at a size in points.
void centredText(cairo_t* c, const std::string& text, double x, double y, double size, const Rgba& ink,
                 bool bold = false, double width = -1)
{
    // The layout follows the context's transform, so sizes and extents are in points even on the
    // 2x surface.
    PangoLayout* layout = pango_cairo_create_layout(c);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    // An absolute size has no resolution scaling, so size 15 means 15 points of the picture.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    // With a width, lines wrap inside it and centre within it; without one the text stays on one
    // line unless it holds newlines.
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink_rect, logical;
    pango_layout_get_pixel_extents(layout, &ink_rect, &logical);
    setColour(c, ink);
    // With a width the box is placed by that width, otherwise by the text's measured logical
    // width; either way x is its middle. The top sits half the logical height above y, which makes
    // y the vertical middle.
    const double left = width > 0 ? x - width / 2 : x - logical.width / 2.0;
    cairo_move_to(c, left, y - logical.height / 2.0);
    pango_cairo_show_layout(c, layout);
    // Every call creates a fresh font description and layout and frees both here after drawing.
    pango_font_description_free(font);
    g_object_unref(layout);
}

using Picture = artwork::Picture;

// Each shape draws the whole picture, in points, with the origin at its top left.
void drawFill(cairo_t* c, const Picture& p)
{
    const double w = p.width, h = p.height;
    // With to=, a vertical gradient from the colour at the top to the to= colour at the bottom
    // replaces the plain paint.
    if (p.options.count("to")) {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
        const Rgba a = colour(p.colour), b = colour(p.option("to"));
        cairo_pattern_add_color_stop_rgba(gradient, 0, a.r, a.g, a.b, a.a);
        cairo_pattern_add_color_stop_rgba(gradient, 1, b.r, b.g, b.b, b.a);
        cairo_set_source(c, gradient);
        cairo_paint(c);
        cairo_pattern_destroy(gradient);
    } else {
        setColour(c, colour(p.colour));
        cairo_paint(c);
    }
    // line= and top= each paint a one-pixel rule (1 / kScale points) over the fill, along the
    // bottom or the top edge.
    if (p.options.count("line")) {
        setColour(c, colour(p.option("line")));
        cairo_rectangle(c, 0, h - 1 / kScale, w, 1 / kScale);
        cairo_fill(c);
    }
    if (p.options.count("top")) {
        setColour(c, colour(p.option("top")));
        cairo_rectangle(c, 0, 0, w, 1 / kScale);
        cairo_fill(c);
    }
}

void drawButton(cairo_t* c, const Picture& p)
{
    // radius= defaults to 5 points.
    const double radius = p.numberOption("radius", 5);
    const bool bordered = p.options.count("border");
    // A 1-point stroke sits half inside and half outside its path, so the 0.5 inset keeps the
    // border wholly on the surface.
    const double inset = bordered ? 0.5 : 0;
    roundedRect(c, inset, inset, p.width - 2 * inset, p.height - 2 * inset, radius);
    setColour(c, colour(p.colour));
    // fill_preserve keeps the path for the border, and new_path below clears it whether or not a
    // border was drawn.
    cairo_fill_preserve(c);
    if (bordered) {
        setColour(c, colour(p.option("border")));
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
    }
    cairo_new_path(c);
    // The text size is 45% of the height, at most 15: a 44-point button gets 15 and a 20-point one
    // gets 9. ink= defaults to white.
    if (p.options.count("text"))
        centredText(c, p.option("text"), p.width / 2, p.height / 2, std::min(15.0, p.height * 0.45),
                    colour(p.option("ink", "#FFFFFF")));
}

void drawField(cairo_t* c, const Picture& p)
{
    // Inset by half the 1-point border, as in drawButton.
    roundedRect(c, 0.5, 0.5, p.width - 1, p.height - 1, p.numberOption("radius", 4));
    setColour(c, colour(p.option("bg", "#FFFFFF")));
    cairo_fill_preserve(c);
    setColour(c, colour(p.colour));
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
    // text= is a grey label centred in a left column label= points wide (60 by default), closed by
    // a half-point divider that stops 8 points short of the top and bottom.
    if (p.options.count("text")) {
        const double label = p.numberOption("label", 60);
        centredText(c, p.option("text"), label / 2, p.height / 2, 14, colour("#666666"));
        setColour(c, colour(p.colour));
        cairo_rectangle(c, label - 0.5, 8, 0.5, p.height - 16);
        cairo_fill(c);
    }
    // glyph= sits at the right, 45% of the height tall and 10 points from the edge. drawGlyph's
    // result is not checked, so an unknown name leaves that spot empty.
    if (p.options.count("glyph")) {
        const double size = p.height * 0.45;
        setColour(c, colour("#8A8A8A"));
        artwork::drawGlyph(c, p.option("glyph"), p.width - size - 10, (p.height - size) / 2, size);
    }
}

// Rows 40 points high, each with its label left of where the row's field goes.
void drawForm(cairo_t* c, const Picture& p)
{
    roundedRect(c, 0.5, 0.5, p.width - 1, p.height - 1, 5);
    setColour(c, colour("#FFFFFF"));
    cairo_fill_preserve(c);
    setColour(c, colour(p.colour));
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
    // labels= holds the row labels split on '|'. For "Name|Phone", "Name" fills the first row with
    // a divider at y = 39.75 and "Phone" the second; start then passes the end and the loop stops.
    std::string labels = p.option("labels");
    double y = 0;
    // Because start may equal size, an empty labels string still yields one empty row, and a
    // trailing '|' adds one more.
    for (size_t start = 0; start <= labels.size(); y += 40) {
        size_t bar = labels.find('|', start);
        if (bar == std::string::npos) bar = labels.size();
        centredText(c, labels.substr(start, bar - start), 42, y + 20, 15, colour("#555555"));
        // A divider is drawn only below rows that another label follows, centred on the 40-point
        // boundary.
        if (bar < labels.size()) {
            setColour(c, colour(p.colour));
            cairo_rectangle(c, 10, y + 40 - 0.25, p.width - 20, 0.5);
            cairo_fill(c);
        }
        start = bar + 1;
    }
}

// The ring round its glyph with the text under it, the two apart and the whole centred.
void drawRingWithText(cairo_t* c, const Picture& p)
{
    const double side = std::min(p.width, p.height);
    const double line = std::max(1.0, side / 20);
    const double textSize = std::clamp(p.height * 0.2, 10.0, 18.0);
    const double gap = textSize * 0.4;
    // The 2 points left over are the stack's margin. The radius never drops below 4, and top can
    // then go negative.
    const double radius = std::max(4.0, (p.height - textSize * 1.4 - gap - line - 2) / 2);
    const double top = (p.height - (2 * radius + line + gap + textSize * 1.4)) / 2;
    const double cx = p.width / 2, cy = top + line / 2 + radius;
    // bg= colours the ring; the glyph and the text use the picture's colour.
    setColour(c, colour(p.option("bg", p.colour)));
    cairo_arc(c, cx, cy, radius, 0, 2 * kPi);
    cairo_set_line_width(c, line);
    cairo_stroke(c);
    // The glyph size is scale= (0.6 by default) of the shorter side, but at most 1.2 times the
    // radius so it stays inside the ring: 27.72 in the 60 by 80 example.
    const double size = std::min(side * p.numberOption("scale", 0.6), radius * 1.2);
    const Rgba ink = colour(p.colour);
    setColour(c, ink);
    if (!artwork::drawGlyph(c, p.option("glyph"), cx - size / 2, cy - size / 2, size))
        throw std::runtime_error("no glyph \"" + p.option("glyph") + "\"");
    // The text's middle is 0.7 text sizes below the gap, half of the 1.4 allowed for it: 67.8 in
    // the example.
    centredText(c, p.option("text"), cx, cy + radius + line / 2 + gap + textSize * 0.7, textSize, ink);
}

void drawIcon(cairo_t* c, const Picture& p)
{
    // plate= is none, disc, round or ring; any other value throws below.
    const std::string plate = p.option("plate", "none");
    const bool withText = p.options.count("text");
    const double side = std::min(p.width, p.height);
    // A ring with text needs the stacked layout, so drawRingWithText handles it.
    if (plate == "ring" && withText) {
        drawRingWithText(c, p);
        return;
    }
    if (plate != "none") {
        const Rgba bg = colour(p.option("bg", p.colour));
        setColour(c, bg);
        if (plate == "disc") {
            // The disc radius leaves half a point free at the edge of the shorter side.
            cairo_arc(c, p.width / 2, p.height / 2, side / 2 - 0.5, 0, 2 * kPi);
            cairo_fill(c);
        } else if (plate == "round") {
            // margin= keeps that many points clear around the plate, for what lies beside it.
            const double margin = p.numberOption("margin", 0);
            // The corner radius is 20% of the plate's shorter side, so a 60-point plate with
            // margin 5 has radius 10.
            roundedRect(c, margin, margin, p.width - 2 * margin, p.height - 2 * margin, (side - 2 * margin) * 0.2);
            cairo_fill(c);
        } else if (plate == "ring") {
            const double line = std::max(1.0, side / 20);
            // The radius is pulled in by half the stroke width plus 0.5 so the ring stays within
            // the picture.
            cairo_arc(c, p.width / 2, withText ? p.height * 0.36 : p.height / 2,
                      (withText ? side * 0.3 : side / 2) - line / 2 - 0.5, 0, 2 * kPi);
            cairo_set_line_width(c, line);
            cairo_stroke(c);
        } else {
            throw std::runtime_error("no plate \"" + plate + "\"");
        }
    }
    // scale= sets the glyph's share of the shorter side, 0.6 by default.
    const double size = side * p.numberOption("scale", 0.6);
    const Rgba ink = colour(p.colour);
    setColour(c, ink);
    if (withText) {
        const std::string text = p.option("text");
        // A file icon carries its type inside the page; others carry their title under the glyph.
        if (p.option("glyph") == "file") {
            // The type text is bold, 26% of the glyph's size, and centred at 58% of the height,
            // inside the page outline.
            if (!artwork::drawGlyph(c, "file", (p.width - size) / 2, (p.height - size) / 2, size))
                throw std::runtime_error("no glyph file");
            centredText(c, text, p.width / 2, p.height * 0.58, size * 0.26, ink, true);
            return;
        }
        // For a 60-point square with no plate: size 36, text 12, glyph top max(2, (60 - 36 - 16.8)
        // / 2) = 3.6, text middle 3.6 + 36 + 9 = 48.6.
        const double textSize = std::clamp(p.height * 0.2, 10.0, 18.0);
        // On a disc the stack counts 1.3 text sizes and has no 2-point floor; on other plates it
        // counts 1.4 and keeps the floor.
        const double glyphTop = plate == "disc" ? (p.height - size - textSize * 1.3) / 2
                                                : std::max(2.0, (p.height - size - textSize * 1.4) / 2);
        if (!artwork::drawGlyph(c, p.option("glyph"), (p.width - size) / 2, glyphTop, size))
            throw std::runtime_error("no glyph \"" + p.option("glyph") + "\"");
        centredText(c, text, p.width / 2, glyphTop + size + textSize * 0.75, textSize, ink);
        return;
    }
    // Without text the glyph is simply centred.
    if (!artwork::drawGlyph(c, p.option("glyph"), (p.width - size) / 2, (p.height - size) / 2, size))
        throw std::runtime_error("no glyph \"" + p.option("glyph") + "\"");
}

void drawNote(cairo_t* c, const Picture& p)
{
    // bg= is optional; without it only the text is drawn, on a transparent ground.
    if (p.options.count("bg")) {
        roundedRect(c, 0, 0, p.width, p.height, p.numberOption("radius", 4));
        setColour(c, colour(p.option("bg")));
        cairo_fill(c);
    }
    // font= gives the size, 13 by default, and the text wraps within the width less 2 points on
    // each side.
    centredText(c, p.option("text"), p.width / 2, p.height / 2, p.numberOption("font", 13), colour(p.colour), false,
                p.width - 4);
}

// The body keeps clear of the corners so the caps (10 left, 15 top) hold the tail and corners.
void drawBubble(cairo_t* c, const Picture& p)
{
    // side=right puts the tail on the right; any other value, or no side=, puts it on the left.
    const bool right = p.option("side") == "right";
    const double w = p.width, h = p.height, tail = 6, r = 6;
    // The body is the full width less the 6-point tail and a half-point edge; on the left side it
    // starts at x = 6, on the right side at 0.5.
    const double left = right ? 0.5 : tail, width = w - tail - 0.5;
    roundedRect(c, left, 0.5, width, h - 1, r);
    const double tipX = right ? w - 0.5 : 0.5;
    // The tail's base sits half a point inside the body's edge (6.5 against 6 on the left), so the
    // two fill as one shape with no seam. The tip is at y = 12 and the base runs from 9 to 15.
    const double baseX = right ? w - tail - 0.5 : tail + 0.5;
    cairo_move_to(c, baseX, 9);
    cairo_line_to(c, tipX, 12);
    cairo_line_to(c, baseX, 15);
    cairo_close_path(c);
    setColour(c, colour(p.colour));
    // Body and tail are filled together, and the border, if any, strokes both outlines at 0.5
    // points.
    cairo_fill_preserve(c);
    if (p.options.count("border")) {
        setColour(c, colour(p.option("border")));
        cairo_set_line_width(c, 0.5);
        cairo_stroke(c);
    }
    // Clears the path kept by fill_preserve, which is still there when no border is drawn.
    cairo_new_path(c);
}

void drawPanel(cairo_t* c, const Picture& p)
{
    // arrow=right lowers the body to y = 8 and adds an upward triangle above it, its tip 18 points
    // from the right edge.
    const bool arrow = p.option("arrow") == "right";
    const double top = arrow ? 8 : 0.5;
    roundedRect(c, 0.5, top, p.width - 1, p.height - top - 0.5, 6);
    if (arrow) {
        cairo_move_to(c, p.width - 26, top + 0.5);
        cairo_line_to(c, p.width - 18, 0.5);
        cairo_line_to(c, p.width - 10, top + 0.5);
        cairo_close_path(c);
    }
    setColour(c, colour(p.colour));
    cairo_fill_preserve(c);
    // A 0.5-point outline at 15% black traces the body and the arrow.
    setColour(c, {0, 0, 0, 0.15});
    cairo_set_line_width(c, 0.5);
    cairo_stroke(c);
    if (p.options.count("band")) {
        // The band is clipped to the rounded body so its top corners follow the rounding;
        // band-height= defaults to 40. save/restore drops the clip before the button is drawn.
        cairo_save(c);
        roundedRect(c, 0.5, top, p.width - 1, p.height - top - 0.5, 6);
        cairo_clip(c);
        setColour(c, colour(p.option("band")));
        cairo_rectangle(c, 0, 0, p.width, p.numberOption("band-height", 40));
        cairo_fill(c);
        cairo_restore(c);
    }
    // A button drawn on the panel for a clear control over it to take the touches.
    double x = 0, y = 0, w = 0, h = 0;
    if (p.options.count("button")) {
        // button= is four comma-separated numbers in points; reading fewer than four throws.
        if (std::sscanf(p.option("button").c_str(), "%lf,%lf,%lf,%lf", &x, &y, &w, &h) != 4)
            throw std::runtime_error("button= wants X,Y,WIDTH,HEIGHT");
        roundedRect(c, x, y, w, h, 5);
        // The button takes the band colour when one is given. Its text is white, 40% of its
        // height, up to 18.
        setColour(c, colour(p.option("band", "#19A543")));
        cairo_fill(c);
        centredText(c, p.option("button-text"), x + w / 2, y + h / 2, std::min(18.0, h * 0.4), colour("#FFFFFF"));
    }
}

// Eyes and mouths combined by the picture's number, so every face differs from its neighbours.
void drawFace(cairo_t* c, const Picture& p)
{
    const double s = std::min(p.width, p.height);
    const double cx = p.width / 2, cy = p.height / 2, r = s / 2 - 1;
    // Pictures are numbered from 1, and n counts from 0; any number of 0 or less also gives n = 0.
    const int n = std::max(0, p.number - 1);
    // The tint follows n % 6: red drops by 0.08 times the sine and green by 0.10 times the cosine
    // of the hue angle, clamped to 0..1. So n % 6 == 0 lowers only green, by 0.10.
    const double hue = (n % 6) / 6.0;
    Rgba face = colour(p.colour);
    face.r = std::clamp(face.r - 0.08 * std::sin(hue * 2 * kPi), 0.0, 1.0);
    face.g = std::clamp(face.g - 0.10 * std::cos(hue * 2 * kPi), 0.0, 1.0);
    setColour(c, face);
    cairo_arc(c, cx, cy, r, 0, 2 * kPi);
    cairo_fill_preserve(c);
    setColour(c, {0.55, 0.38, 0.05, 1});
    cairo_set_line_width(c, 1);
    cairo_stroke(c);
    const Rgba ink{0.35, 0.2, 0.05, 1};
    setColour(c, ink);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(c, s / 15);
    const double ey = cy - r * 0.2, ex = r * 0.38;
    // Eyes follow n % 5 and mouths (n / 5) % 6, so numbers 1 to 30 give 30 different pairs and
    // neighbouring numbers always have different eyes. For example number 8 gives n = 7: line
    // eyes, mouth case 1, tint step 1.
    switch (n % 5) {
    case 0:   // round eyes
        cairo_arc(c, cx - ex, ey, s / 16, 0, 2 * kPi);
        cairo_arc(c, cx + ex, ey, s / 16, 0, 2 * kPi);
        cairo_fill(c);
        break;
    case 1:   // closed, smiling eyes
        cairo_arc(c, cx - ex, ey + s / 30, s / 12, kPi * 1.1, kPi * 1.9);
        // new_sub_path keeps the second eye from being joined to the first by a line.
        cairo_new_sub_path(c);
        cairo_arc(c, cx + ex, ey + s / 30, s / 12, kPi * 1.1, kPi * 1.9);
        cairo_stroke(c);
        break;
    case 2:   // lines
        cairo_move_to(c, cx - ex - s / 14, ey);
        cairo_line_to(c, cx - ex + s / 14, ey);
        cairo_move_to(c, cx + ex - s / 14, ey);
        cairo_line_to(c, cx + ex + s / 14, ey);
        cairo_stroke(c);
        break;
    case 3:   // a wink
        cairo_arc(c, cx - ex, ey, s / 16, 0, 2 * kPi);
        cairo_fill(c);
        cairo_move_to(c, cx + ex - s / 14, ey);
        cairo_line_to(c, cx + ex + s / 14, ey);
        cairo_stroke(c);
        break;
    default:   // wide eyes
        for (double side : {-1.0, 1.0}) {
            cairo_arc(c, cx + side * ex, ey, s / 10, 0, 2 * kPi);
            // Each wide eye is a white disc with a pupil on top; the ink is set again for each
            // pupil, and so stays set for the mouth after the loop.
            setColour(c, {1, 1, 1, 1});
            cairo_fill(c);
            cairo_arc(c, cx + side * ex, ey, s / 22, 0, 2 * kPi);
            setColour(c, ink);
            cairo_fill(c);
        }
        break;
    }
    const double my = cy + r * 0.35;
    switch ((n / 5) % 6) {
    // Case 0's arc is centred above the mouth line and covers the lower part of its circle, a
    // smile. Case 1 runs backwards over the top of a circle centred below, a frown.
    case 0: cairo_arc(c, cx, my - r * 0.25, r * 0.4, 0.2 * kPi, 0.8 * kPi); cairo_stroke(c); break;
    case 1: cairo_arc_negative(c, cx, my + r * 0.3, r * 0.35, -0.2 * kPi, -0.8 * kPi); cairo_stroke(c); break;
    case 2: cairo_arc(c, cx, my, r * 0.18, 0, 2 * kPi); cairo_fill(c); break;
    case 3:
        cairo_move_to(c, cx - r * 0.3, my);
        cairo_line_to(c, cx + r * 0.3, my);
        cairo_stroke(c);
        break;
    case 4:
        // The lower half circle, closed along its diameter and filled as an open mouth.
        cairo_arc(c, cx, my - r * 0.1, r * 0.35, 0, kPi);
        cairo_close_path(c);
        cairo_fill(c);
        break;
    default:
        cairo_move_to(c, cx - r * 0.35, my);
        cairo_curve_to(c, cx - r * 0.15, my - r * 0.2, cx + r * 0.15, my + r * 0.2, cx + r * 0.35, my);
        cairo_stroke(c);
        break;
    }
}

void drawAvatar(cairo_t* c, const Picture& p)
{
    const double s = std::min(p.width, p.height), cx = p.width / 2, cy = p.height / 2;
    // The disc path is filled and then kept as the clip, so the white body circle centred below
    // the middle is cut off at the disc's edge. save/restore removes the clip.
    cairo_arc(c, cx, cy, s / 2, 0, 2 * kPi);
    setColour(c, colour(p.colour));
    cairo_fill_preserve(c);
    cairo_save(c);
    cairo_clip(c);
    setColour(c, {1, 1, 1, 0.92});
    cairo_arc(c, cx, cy - s * 0.1, s * 0.2, 0, 2 * kPi);
    cairo_fill(c);
    cairo_arc(c, cx, cy + s * 0.52, s * 0.36, 0, 2 * kPi);
    cairo_fill(c);
    cairo_restore(c);
}

void drawPhoto(cairo_t* c, const Picture& p)
{
    const double w = p.width, h = p.height;
    setColour(c, colour(p.colour));
    cairo_paint(c);
    // A hill outline and a sun disc, both in the same grey, over the picture's colour.
    setColour(c, {0.62, 0.68, 0.74, 1});
    cairo_move_to(c, 0, h * 0.85);
    cairo_line_to(c, w * 0.35, h * 0.45);
    cairo_line_to(c, w * 0.6, h * 0.7);
    cairo_line_to(c, w * 0.75, h * 0.55);
    cairo_line_to(c, w, h * 0.85);
    cairo_line_to(c, w, h);
    cairo_line_to(c, 0, h);
    cairo_close_path(c);
    cairo_fill(c);
    cairo_arc(c, w * 0.72, h * 0.28, std::min(w, h) * 0.1, 0, 2 * kPi);
    cairo_fill(c);
}

// A sky fading down to the split, plain below it, with a few soft circles as clouds.
void drawBackdrop(cairo_t* c, const Picture& p)
{
    // split= defaults to the full height, in which case the gradient covers the whole picture. The
    // gradient ends on the same colour that fills below the split, so no edge shows there.
    const double split = p.numberOption("split", p.height);
    const Rgba top = colour(p.colour), bottom = colour(p.option("to", p.colour));
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, split);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(c, gradient);
    cairo_rectangle(c, 0, 0, p.width, split);
    cairo_fill(c);
    cairo_pattern_destroy(gradient);
    setColour(c, bottom);
    cairo_rectangle(c, 0, split, p.width, p.height - split);
    cairo_fill(c);
    // The clouds are 18% white; their x and radius are fractions of the width, their y a fraction
    // of the split.
    setColour(c, {1, 1, 1, 0.18});
    for (auto [x, y, r] : {std::tuple{0.15, 0.25, 0.12}, {0.85, 0.15, 0.09}, {0.7, 0.45, 0.16}}) {
        cairo_arc(c, p.width * x, split * y, p.width * r, 0, 2 * kPi);
        cairo_fill(c);
    }
}

void drawTimeline(cairo_t* c, const Picture& p)
{
    const Rgba ink = colour(p.colour);
    // dot= is the circle's y, the middle of the height by default.
    const double cx = p.width / 2, dot = p.numberOption("dot", p.height / 2);
    setColour(c, ink);
    cairo_rectangle(c, cx - 0.75, 0, 1.5, p.height);
    cairo_fill(c);
    // A radius of width / 2 - 1 leaves room for half of the 2-point stroke, and the white fill
    // hides the line inside the circle.
    cairo_arc(c, cx, dot, p.width / 2 - 1, 0, 2 * kPi);
    setColour(c, {1, 1, 1, 1});
    cairo_fill_preserve(c);
    setColour(c, ink);
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
}

void drawDot(cairo_t* c, const Picture& p)
{
    // size= is the dot's diameter, the shorter side by default.
    const double d = p.numberOption("size", std::min(p.width, p.height));
    cairo_arc(c, p.width / 2, p.height / 2, d / 2, 0, 2 * kPi);
    setColour(c, colour(p.colour));
    cairo_fill(c);
    if (p.options.count("ring")) {
        // The ring keeps 1.25 points (half its 1.5 stroke plus 0.5) from the edge, yet stays at
        // least 1.5 points outside the dot: for 20 by 20 with size 8, max(8.75, 5.5) = 8.75.
        const double ring = std::min(p.width, p.height) / 2 - 1.25;
        cairo_arc(c, p.width / 2, p.height / 2, std::max(ring, d / 2 + 1.5), 0, 2 * kPi);
        setColour(c, colour(p.option("ring")));
        cairo_set_line_width(c, 1.5);
        cairo_stroke(c);
    }
}

const std::map<std::string, std::function<void(cairo_t*, const Picture&)>>& shapes()
{
    // Maps shape names to drawers. "pulse" is not here because drawPicture sends it to
    // drawAnimation before looking anything up.
    static const std::map<std::string, std::function<void(cairo_t*, const Picture&)>> table = {
        {"fill", drawFill},       {"button", drawButton}, {"field", drawField},   {"form", drawForm},
        {"icon", drawIcon},       {"note", drawNote},     {"bubble", drawBubble}, {"panel", drawPanel},
        {"face", drawFace},       {"avatar", drawAvatar}, {"photo", drawPhoto},   {"backdrop", drawBackdrop},
        {"timeline", drawTimeline}, {"dot", drawDot},
    };
    return table;
}

// Frame k of a pulse: the glyph in white on the colour, with k + 1 level bars beside it.
void drawPulseFrame(cairo_t* c, const Picture& p, int k)
{
    setColour(c, colour(p.colour));
    cairo_paint(c);
    // The glyph is 45% of the shorter side, shifted left of centre by three quarters of its size
    // to leave room for the bars on its right.
    const double size = std::min(p.width, p.height) * 0.45;
    const double x = p.width / 2 - size * 0.75, y = p.height * 0.38 - size / 2;
    cairo_set_source_rgb(c, 1, 1, 1);
    if (!artwork::drawGlyph(c, p.option("glyph", "mic"), x, y, size))
        throw std::runtime_error("no glyph \"" + p.option("glyph") + "\"");
    // Bar b is 0.2 + 0.15 * b of the glyph size high and 0.12 wide, spaced 1.8 widths apart, with
    // all bottoms on one line. Every bar joins one path, filled once after the loop.
    for (int bar = 0; bar <= k; ++bar) {
        const double w = size * 0.12, h = size * (0.2 + 0.15 * bar);
        cairo_rectangle(c, x + size + 4 + bar * w * 1.8, y + size * 0.75 - h, w, h);
    }
    cairo_fill(c);
}

// An animated GIF (<name>.gif) of `frames` pulse frames, `delay` hundredths of a second each.
void drawAnimation(const Picture& p, const std::filesystem::path& folder)
{
    // Pixel sizes are rounded, so 22.3 points gives 45 pixels.
    const int width = static_cast<int>(std::lround(p.width * kScale));
    const int height = static_cast<int>(std::lround(p.height * kScale));
    // frames= defaults to 4, giving frames with 1 to 4 bars.
    const int count = static_cast<int>(p.numberOption("frames", 4));
    std::vector<std::vector<uint8_t>> frames;
    for (int k = 0; k < count; ++k) {
        // RGB24 surfaces keep no alpha; each frame's paint covers every pixel anyway.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* c = cairo_create(surface);
        cairo_scale(c, kScale, kScale);
        drawPulseFrame(c, p, k);
        cairo_destroy(c);
        // Flushes pending drawing before the pixel memory is read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<uint8_t> rgb;
        rgb.reserve(static_cast<size_t>(width) * height * 3);
        // Each pixel is a native-endian 32-bit word with red in bits 16-23, green in 8-15 and blue
        // in 0-7, so reading it as uint32_t works on either byte order. Rows are found by stride,
        // which can be wider than width * 4.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t px = *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
                rgb.insert(rgb.end(), {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)});
            }
        frames.push_back(std::move(rgb));
        cairo_surface_destroy(surface);
    }
    const Rgba dark = colour(p.colour);
    // Packs the colour as 0xRRGGBB, so "#19A543" becomes 0x19A543.
    const uint32_t packed = (uint32_t(std::lround(dark.r * 255)) << 16) | (uint32_t(std::lround(dark.g * 255)) << 8) |
                            uint32_t(std::lround(dark.b * 255));
    // delay= defaults to 25 hundredths, a quarter second per frame.
    artwork::writeShadedGif((folder / (p.name + ".gif")).string(), width, height, frames,
                            static_cast<int>(p.numberOption("delay", 25)), packed);
}

void drawPicture(const Picture& p, const std::filesystem::path& folder)
{
    if (p.shape == "pulse") {
        drawAnimation(p, folder);
        return;
    }
    const auto shape = shapes().find(p.shape);
    if (shape == shapes().end()) throw std::runtime_error("no shape \"" + p.shape + "\"");
    const int width = static_cast<int>(std::lround(p.width * kScale));
    const int height = static_cast<int>(std::lround(p.height * kScale));
    // ARGB32 starts fully transparent, so anything a shape leaves unpainted stays see-through in
    // the PNG.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* c = cairo_create(surface);
    cairo_scale(c, kScale, kScale);
    shape->second(c, p);
    // The context is released before the surface is written, and the surface is freed before the
    // status is checked, so a failed write does not leak it.
    cairo_destroy(c);
    const std::string path = (folder / (p.name + "@2x.png")).string();
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong arguments; 1 means a bad list or a picture that failed.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LIST OUTPUT_FOLDER STAMP_FILE\n", argv[0]);
        return 2;
    }
    std::string error;
    // readListFile reports failure through error, and a non-empty error stops the run before the
    // folder is touched.
    const std::vector<Picture> pictures = artwork::readListFile(argv[1], error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The first failing picture is reported as LIST:LINE: NAME: message and ends the run, so the
    // stamp below is not written.
    for (const Picture& picture : pictures) {
        try {
            drawPicture(picture, folder);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s:%d: %s: %s\n", argv[1], picture.line, picture.name.c_str(), e.what());
            return 1;
        }
    }
    // Written only after every picture has been drawn; its content is just the count.
    std::ofstream(argv[3]) << pictures.size() << " pictures\n";
    return 0;
}
