#pragma once

namespace platform {

class Painter;
class View;

// What a standard view or control shows of its own (not its subviews), with the origin at the
// top left of its bounds: a label's text, an image view's picture, a text field's border, a
// table row's separator, a switch, a page control's dots, a spinner, a segmented control's
// outline, a picker's selection lines. Views made of subviews (buttons, navigation bars, tab
// bars, search bars, tips, alerts, action sheets) show nothing here.
void drawViewContent(View& view, Painter& painter);

// The drawers of one class each; true when the view was of that class.
bool drawLabelContent(View& view, Painter& painter);
bool drawImageViewContent(View& view, Painter& painter);
bool drawTextFieldContent(View& view, Painter& painter);
bool drawTableViewCellContent(View& view, Painter& painter);
bool drawSwitchContent(View& view, Painter& painter);
bool drawSliderContent(View& view, Painter& painter);
bool drawPageControlContent(View& view, Painter& painter);
bool drawActivityIndicatorContent(View& view, Painter& painter);
bool drawSegmentedControlContent(View& view, Painter& painter);
bool drawPickerViewContent(View& view, Painter& painter);

}  // namespace platform
