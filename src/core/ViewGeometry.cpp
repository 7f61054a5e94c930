/*
 * Implements the one-value frame and centre helpers: each setter reads the current frame or
 * centre, replaces a single value and writes the whole rectangle or point back.
 */
#include "core/ViewGeometry.h"

#include "platform/ui/View.h"

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

double ViewGeometry::x(const View& view) { return view.frame().x; }
double ViewGeometry::y(const View& view) { return view.frame().y; }
double ViewGeometry::width(const View& view) { return view.frame().width; }
double ViewGeometry::height(const View& view) { return view.frame().height; }
Size ViewGeometry::size(const View& view) { return view.frame().size(); }
Point ViewGeometry::origin(const View& view) { return view.frame().origin(); }
double ViewGeometry::centerX(const View& view) { return view.center().x; }
double ViewGeometry::centerY(const View& view) { return view.center().y; }

// Each setter re-reads the frame, so consecutive calls compose: setX then setWidth keeps the new
// x.
void ViewGeometry::setX(View& view, double x)
{
    Rect f = view.frame();
    view.setFrame({x, f.y, f.width, f.height});
}

void ViewGeometry::setY(View& view, double y)
{
    Rect f = view.frame();
    view.setFrame({f.x, y, f.width, f.height});
}

// The origin stays, so the view grows or shrinks to the right: frame (10, 20, 100, 50) given width
// 60 becomes (10, 20, 60, 50), and its centre x moves from 60 to 40.
void ViewGeometry::setWidth(View& view, double width)
{
    Rect f = view.frame();
    view.setFrame({f.x, f.y, width, f.height});
}

void ViewGeometry::setHeight(View& view, double height)
{
    Rect f = view.frame();
    view.setFrame({f.x, f.y, f.width, height});
}

void ViewGeometry::setSize(View& view, Size size)
{
    Rect f = view.frame();
    view.setFrame({f.x, f.y, size.width, size.height});
}

void ViewGeometry::setOrigin(View& view, Point origin)
{
    Rect f = view.frame();
    view.setFrame({origin.x, origin.y, f.width, f.height});
}

// Centre setters move the view without resizing it; the other coordinate is read back from its
// current centre.
void ViewGeometry::setCenterX(View& view, double x) { view.setCenter({x, view.center().y}); }
void ViewGeometry::setCenterY(View& view, double y) { view.setCenter({view.center().x, y}); }
