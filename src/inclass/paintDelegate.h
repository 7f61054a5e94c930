#pragma once

// What the whiteboard tells the page it lies over.
class paintDelegate {
public:
    virtual ~paintDelegate() = default;
    // The whiteboard closed itself: the page takes it away.
    virtual void showViewsAndBtn() = 0;
    // A touch began on the whiteboard, where the page's own taps cannot see it.
    virtual void whiteboardTouched() {}
};
