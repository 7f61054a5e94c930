#pragma once

namespace platform {

class Painter;
class View;

// Draws a view and its subviews as the screen shows them, in the coordinates of the view's
// superview (a window: in screen points). Per view, back to front: its background (rounded by
// the corner radius), what it shows of its own (its draw()), its subviews at their places
// (inside its bounds when it clips, scrolled by its bounds' origin), and its border on top. A
// view with alpha below 1 is composited as one group; hidden views and their subviews are not
// drawn.
void drawViewTree(View& view, Painter& painter);

}  // namespace platform
