/*
 * Draws small named line icons with cairo. drawGlyph looks the name up in a table of drawing
 * functions built once on first use, moves and scales the context so the 24-unit grid fills the
 * requested square, and hands that function a Pen wrapping the context. Each Pen helper builds one
 * path and strokes or fills it at once, so no path carries over from one helper call to the next;
 * the entries that call cairo directly finish their own paths the same way. Every mark uses
 * whatever source colour the caller set, and the save/restore pair around the drawer undoes the
 * transform, line settings and operator the glyph changed.
 */
#include "Glyphs.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace artwork {

namespace {

// cairo angles are radians from the positive x axis, and with y pointing down they grow clockwise
// on screen, so π/2 is straight down and 1.5π straight up.
constexpr double kPi = std::numbers::pi;

// Drawing on the 24-unit grid: lines two units wide with round ends.
struct Pen {
    // Borrowed context: the Pen neither owns nor destroys it.
    cairo_t* c;

    // Width is in grid units and scales with the glyph, so at size 48 the default 2 becomes 4 user
    // units. cairo_stroke consumes the current path.
    void stroke(double width = 2) const
    {
        cairo_set_line_width(c, width);
        cairo_stroke(c);
    }
    // points are x,y pairs: the first is moved to and the rest are joined in order, so {15, 4, 7,
    // 12, 15, 20} is a chevron bending at (7, 12). The list needs at least one pair, and the i + 1
    // bound skips an odd last value.
    void line(std::initializer_list<double> points, bool closed = false, double width = 2) const
    {
        auto it = points.begin();
        cairo_move_to(c, it[0], it[1]);
        for (size_t i = 2; i + 1 < points.size(); i += 2)
            cairo_line_to(c, it[i], it[i + 1]);
        if (closed) cairo_close_path(c);
        stroke(width);
    }
    // Uses the same pair layout as line, but always closes and fills the outline instead of
    // stroking it, so no line width applies.
    void fillPolygon(std::initializer_list<double> points) const
    {
        auto it = points.begin();
        cairo_move_to(c, it[0], it[1]);
        for (size_t i = 2; i + 1 < points.size(); i += 2)
            cairo_line_to(c, it[i], it[i + 1]);
        cairo_close_path(c);
        cairo_fill(c);
    }
    void circle(double x, double y, double r, bool fill = false, double width = 2) const
    {
        // new_sub_path drops the current point, so cairo_arc does not add a line from wherever the
        // path last ended to the circle's start.
        cairo_new_sub_path(c);
        cairo_arc(c, x, y, r, 0, 2 * kPi);
        if (fill)
            cairo_fill(c);
        else
            stroke(width);
    }
    void arc(double x, double y, double r, double from, double to, double width = 2) const
    {
        cairo_new_sub_path(c);
        cairo_arc(c, x, y, r, from, to);
        stroke(width);
    }
    // Traces the corners clockwise from the top right. The radius is used as given with no
    // clamping, and each table entry passes at most half its rectangle's shorter side.
    void roundRect(double x, double y, double w, double h, double r, bool fill = false) const
    {
        cairo_new_sub_path(c);
        cairo_arc(c, x + w - r, y + r, r, -kPi / 2, 0);
        cairo_arc(c, x + w - r, y + h - r, r, 0, kPi / 2);
        cairo_arc(c, x + r, y + h - r, r, kPi / 2, kPi);
        cairo_arc(c, x + r, y + r, r, kPi, 1.5 * kPi);
        cairo_close_path(c);
        if (fill)
            cairo_fill(c);
        else
            stroke();
    }
    // A five-pointed star; part = 1 fills it, 0.5 fills its left half, 0 only outlines it.
    void star(double part) const
    {
        // Ten vertices at 36-degree steps from straight up, alternating between outer radius 10.5
        // and inner radius 4.5, centred at (12, 12.8).
        auto outline = [&] {
            for (int i = 0; i < 10; ++i) {
                const double angle = -kPi / 2 + i * kPi / 5;
                const double r = i % 2 == 0 ? 10.5 : 4.5;
                const double x = 12 + r * std::cos(angle), y = 12.8 + r * std::sin(angle);
                i == 0 ? cairo_move_to(c, x, y) : cairo_line_to(c, x, y);
            }
            cairo_close_path(c);
        };
        // The clip keeps the fill to the left 24 * part units, so 0.5 cuts at x = 12, the star's
        // centre line. save/restore removes the clip before the outline is stroked, so the whole
        // outline shows in every case.
        if (part > 0) {
            cairo_save(c);
            cairo_rectangle(c, 0, 0, 24 * part, 24);
            cairo_clip(c);
            outline();
            cairo_fill(c);
            cairo_restore(c);
        }
        outline();
        stroke(1.5);
    }
};

using Drawer = std::function<void(const Pen&)>;

// Built on the first call as a function-local static and shared after that. The keys are the names
// drawGlyph accepts; "none" draws nothing but still counts as a known name.
const std::map<std::string, Drawer>& glyphs()
{
    static const std::map<std::string, Drawer> table = {
        {"none", [](const Pen&) {}},
        {"back", [](const Pen& p) { p.line({15, 4, 7, 12, 15, 20}, false, 2.5); }},
        {"forward", [](const Pen& p) { p.line({9, 4, 17, 12, 9, 20}, false, 2.5); }},
        {"up", [](const Pen& p) { p.line({4, 15, 12, 7, 20, 15}, false, 2.5); }},
        {"down", [](const Pen& p) { p.line({4, 9, 12, 17, 20, 9}, false, 2.5); }},
        {"menu", [](const Pen& p) {
             p.line({4, 6, 20, 6});
             p.line({4, 12, 20, 12});
             p.line({4, 18, 20, 18});
         }},
        {"cross", [](const Pen& p) {
             p.line({5, 5, 19, 19}, false, 2.5);
             p.line({19, 5, 5, 19}, false, 2.5);
         }},
        {"plus", [](const Pen& p) {
             p.line({12, 4, 12, 20}, false, 2.5);
             p.line({4, 12, 20, 12}, false, 2.5);
         }},
        {"check", [](const Pen& p) { p.line({4, 12.5, 10, 18, 20, 6}, false, 2.5); }},
        {"pencil", [](const Pen& p) {
             p.line({4, 20, 5, 15, 16, 4, 20, 8, 9, 19}, true);
             p.line({13.5, 6.5, 17.5, 10.5});
         }},
        {"person", [](const Pen& p) {
             p.circle(12, 8, 4);
             // The arc from π to 2π is the upper half of a circle centred below the head, forming
             // the shoulders.
             p.arc(12, 22, 8, kPi, 2 * kPi);
         }},
        {"people", [](const Pen& p) {
             p.circle(9, 8, 3.5);
             p.arc(9, 21, 7, kPi, 2 * kPi);
             p.circle(16.5, 9, 3);
             // The second figure's shoulders start at 1.25π, so the arc covers only the upper
             // right part of its circle.
             p.arc(17, 20, 5.5, 1.25 * kPi, 2 * kPi);
         }},
        {"person-plus", [](const Pen& p) {
             p.circle(10, 8, 4);
             p.arc(10, 22, 7.5, kPi, 2 * kPi);
             p.line({19, 7, 19, 15});
             p.line({15, 11, 23, 11});
         }},
        {"fullscreen", [](const Pen& p) {
             p.line({4, 9, 4, 4, 9, 4});
             p.line({15, 4, 20, 4, 20, 9});
             p.line({20, 15, 20, 20, 15, 20});
             p.line({9, 20, 4, 20, 4, 15});
         }},
        {"book", [](const Pen& p) {
             p.line({12, 6, 7, 4, 3, 4, 3, 18, 7, 18, 12, 20, 17, 18, 21, 18, 21, 4, 17, 4, 12, 6}, true);
             p.line({12, 6, 12, 20});
         }},
        {"doc", [](const Pen& p) {
             p.line({6, 3, 14, 3, 19, 8, 19, 21, 6, 21}, true);
             p.line({9, 11, 16, 11});
             p.line({9, 15, 16, 15});
         }},
        {"file", [](const Pen& p) {
             p.line({5, 2, 15, 2, 20, 7, 20, 22, 5, 22}, true, 1.5);
             p.line({15, 2, 15, 7, 20, 7}, false, 1.5);
         }},
        {"chat", [](const Pen& p) {
             p.line({4, 5, 20, 5, 20, 16, 11, 16, 6, 20, 7, 16, 4, 16}, true);
         }},
        {"gear", [](const Pen& p) {
             p.circle(12, 12, 3.5);
             // Eight teeth, one every 45 degrees, each a 3-wide stroke from radius 6 to 9,
             // standing out from the rim drawn after them.
             for (int i = 0; i < 8; ++i) {
                 const double a = i * kPi / 4;
                 p.line({12 + 6 * std::cos(a), 12 + 6 * std::sin(a), 12 + 9 * std::cos(a), 12 + 9 * std::sin(a)},
                        false, 3);
             }
             p.circle(12, 12, 6.5);
         }},
        {"calendar", [](const Pen& p) {
             p.roundRect(3, 5, 18, 16, 2);
             p.line({3, 10, 21, 10});
             p.line({8, 3, 8, 7});
             p.line({16, 3, 16, 7});
             p.circle(8.5, 15, 1.2, true);
             p.circle(12.5, 15, 1.2, true);
         }},
        {"note", [](const Pen& p) {
             p.roundRect(4, 3, 16, 18, 2);
             p.line({8, 8, 16, 8});
             p.line({8, 12, 16, 12});
             p.line({8, 16, 13, 16});
         }},
        {"megaphone", [](const Pen& p) {
             p.line({3, 9, 8, 9, 17, 4, 17, 20, 8, 15, 3, 15}, true);
             p.line({7, 15, 9, 21});
             p.arc(17, 12, 4, -kPi / 2.5, kPi / 2.5);
         }},
        {"folder", [](const Pen& p) {
             // A filled outline drawn with direct cairo calls; the tab is the step from (9, 5)
             // down to (11, 7).
             cairo_move_to(p.c, 2, 5);
             cairo_line_to(p.c, 9, 5);
             cairo_line_to(p.c, 11, 7);
             cairo_line_to(p.c, 22, 7);
             cairo_line_to(p.c, 22, 20);
             cairo_line_to(p.c, 2, 20);
             cairo_close_path(p.c);
             cairo_fill(p.c);
         }},
        {"question", [](const Pen& p) {
             p.circle(12, 12, 9.5);
             // The hook arc runs from π past 2π to 2.3π, curling down towards the stem below it.
             p.arc(12, 9.5, 3.2, kPi, 2.3 * kPi, 2.2);
             p.line({12, 13, 12, 14.5}, false, 2.2);
             p.circle(12, 17.8, 1.3, true);
         }},
        {"clock", [](const Pen& p) {
             p.circle(12, 12, 9);
             p.line({12, 6.5, 12, 12, 16, 14});
         }},
        {"school", [](const Pen& p) {
             p.line({3, 10, 12, 4, 21, 10}, false);
             p.line({5, 10, 5, 20, 19, 20, 19, 10});
             p.line({10, 20, 10, 14, 14, 14, 14, 20});
         }},
        {"phone", [](const Pen& p) {
             p.roundRect(7, 2, 10, 20, 2);
             p.line({10.5, 18.5, 13.5, 18.5});
         }},
        {"lock", [](const Pen& p) {
             p.roundRect(5, 10, 14, 11, 2);
             p.arc(12, 10, 4.5, kPi, 2 * kPi);
             p.line({7.5, 10, 7.5, 10.5});
             p.line({16.5, 10, 16.5, 10.5});
             p.line({12, 14, 12, 17});
         }},
        {"search", [](const Pen& p) {
             p.circle(10, 10, 6.5, false, 2.5);
             p.line({15, 15, 20.5, 20.5}, false, 3);
         }},
        {"smile", [](const Pen& p) {
             p.circle(12, 12, 9.5);
             p.circle(8.8, 10, 1.3, true);
             p.circle(15.2, 10, 1.3, true);
             p.arc(12, 12.5, 5, 0.15 * kPi, 0.85 * kPi);
         }},
        {"picture", [](const Pen& p) {
             p.roundRect(3, 5, 18, 14, 2);
             p.line({5, 17, 10, 11, 14, 15, 16, 13, 20, 17});
             p.circle(16, 9, 1.5, true);
         }},
        {"mic", [](const Pen& p) {
             p.roundRect(9, 3, 6, 11, 3);
             p.arc(12, 11, 6, 0, kPi);
             p.line({12, 17, 12, 21});
         }},
        {"keyboard", [](const Pen& p) {
             p.roundRect(2, 6, 20, 13, 2);
             // Eight key dots in a 4 by 2 grid, followed by the space bar.
             for (double x : {6.0, 10.0, 14.0, 18.0})
                 for (double y : {10.0, 13.5})
                     p.circle(x, y, 0.9, true);
             p.line({8, 16.5, 16, 16.5}, false, 1.5);
         }},
        {"wave1", [](const Pen& p) { p.circle(7, 12, 1.8, true); }},
        {"wave2", [](const Pen& p) {
             // wave1, wave2 and wave share one dot at (7, 12) and add zero, one and two 90-degree
             // arcs, at radius 6 and then 11.
             p.circle(7, 12, 1.8, true);
             p.arc(7, 12, 6, -kPi / 4, kPi / 4);
         }},
        {"wave", [](const Pen& p) {
             p.circle(7, 12, 1.8, true);
             p.arc(7, 12, 6, -kPi / 4, kPi / 4);
             p.arc(7, 12, 11, -kPi / 4, kPi / 4);
         }},
        {"backspace", [](const Pen& p) {
             p.line({8, 5, 21, 5, 21, 19, 8, 19, 2, 12}, true);
             p.line({11, 9, 17, 15});
             p.line({17, 9, 11, 15});
         }},
        {"pin", [](const Pen& p) {
             // The body is filled first. Then the CLEAR operator makes the 2.5-radius circle fully
             // transparent, cutting a hole through the body and through anything already drawn
             // beneath it. save/restore puts the operator back so later drawing paints normally.
             cairo_move_to(p.c, 12, 22);
             cairo_arc_negative(p.c, 12, 9, 7, 0.8 * kPi, 0.2 * kPi);
             cairo_close_path(p.c);
             cairo_fill(p.c);
             cairo_save(p.c);
             cairo_set_operator(p.c, CAIRO_OPERATOR_CLEAR);
             p.circle(12, 9, 2.5, true);
             cairo_restore(p.c);
         }},
        {"trash", [](const Pen& p) {
             p.line({3, 6, 21, 6});
             p.line({9, 6, 9, 3, 15, 3, 15, 6});
             p.line({5, 6, 6, 21, 18, 21, 19, 6});
             p.line({10, 10, 10, 17});
             p.line({14, 10, 14, 17});
         }},
        {"heart", [](const Pen& p) {
             // Four Bézier curves mirrored about x = 12, running from the bottom point up the left
             // lobe to the notch at (12, 7) and back down the right lobe.
             cairo_move_to(p.c, 12, 21);
             cairo_curve_to(p.c, 2, 14, 1, 7, 6, 4.5);
             cairo_curve_to(p.c, 9, 3, 11, 5, 12, 7);
             cairo_curve_to(p.c, 13, 5, 15, 3, 18, 4.5);
             cairo_curve_to(p.c, 23, 7, 22, 14, 12, 21);
             cairo_close_path(p.c);
             cairo_fill(p.c);
         }},
        {"eye", [](const Pen& p) {
             // The almond outline is stroked through Pen::stroke, so it gets the default width of
             // 2, and the filled pupil goes on top.
             cairo_move_to(p.c, 2, 12);
             cairo_curve_to(p.c, 7, 4, 17, 4, 22, 12);
             cairo_curve_to(p.c, 17, 20, 7, 20, 2, 12);
             cairo_close_path(p.c);
             p.stroke();
             p.circle(12, 12, 3, true);
         }},
        {"play", [](const Pen& p) { p.fillPolygon({7, 4, 20, 12, 7, 20}); }},
        {"pause", [](const Pen& p) {
             // Filled bars with corner radius 1.
             p.roundRect(6, 4, 4, 16, 1, true);
             p.roundRect(14, 4, 4, 16, 1, true);
         }},
        {"download", [](const Pen& p) {
             p.line({12, 3, 12, 15}, false, 2.5);
             p.line({7, 10, 12, 15, 17, 10}, false, 2.5);
             p.line({4, 17, 4, 21, 20, 21, 20, 17});
         }},
        {"checklist", [](const Pen& p) {
             p.roundRect(4, 3, 16, 19, 2);
             p.line({8, 10, 10.5, 12.5, 16, 7});
             p.line({8, 17, 16, 17});
         }},
        {"star", [](const Pen& p) { p.star(1); }},
        {"star-half", [](const Pen& p) { p.star(0.5); }},
        {"star-empty", [](const Pen& p) { p.star(0); }},
        {"swap", [](const Pen& p) {
             p.line({4, 8, 19, 8});
             p.line({15, 4, 19, 8, 15, 12});
             p.line({20, 16, 5, 16});
             p.line({9, 12, 5, 16, 9, 20});
         }},
        {"airplay", [](const Pen& p) {
             // The open screen outline leaves its bottom middle free for the filled triangle
             // beneath it.
             p.line({7, 17, 3, 17, 3, 4, 21, 4, 21, 17, 17, 17});
             p.fillPolygon({12, 13, 18, 21, 6, 21});
         }},
    };
    return table;
}

}  // namespace

bool drawGlyph(cairo_t* cairo, const std::string& name, double x, double y, double size)
{
    // The lookup comes before cairo_save, so an unknown name returns false and leaves the context
    // untouched.
    const auto found = glyphs().find(name);
    if (found == glyphs().end())
        return false;
    cairo_save(cairo);
    cairo_translate(cairo, x, y);
    // One grid unit becomes size / 24 user units, so a 12-point glyph is drawn at half the grid's
    // scale and its width-2 lines come out 1 unit wide.
    cairo_scale(cairo, size / 24, size / 24);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    // Discards any path the caller left behind, so it is not stroked or filled along with the
    // glyph's first mark.
    cairo_new_path(cairo);
    found->second(Pen{cairo});
    // Restores the transform, caps, joins, line width and operator; the source colour the caller
    // set stays as it was.
    cairo_restore(cairo);
    return true;
}

}  // namespace artwork
