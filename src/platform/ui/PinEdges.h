#pragma once

namespace platform {

class View;

// Pins a view to its superview's left, right and bottom edges and its top to another view's
// bottom plus spacing (or to the superview's top when there is none); kept whenever the
// superview is laid out.
void pinEdges(View& view, View* below, double spacing);

}  // namespace platform
