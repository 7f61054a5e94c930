/*
 * Declares the page-dot control: a page count and a current page kept within it, two dot colours,
 * and the option to hide a lone dot. The setters for count and page clamp and redraw, a tap steps
 * one page, and draw reads the getters.
 */
#pragma once

#include "platform/ui/Control.h"

namespace platform {

// The dots of a paged view. A tap right of the current dot moves one page on, left one back,
// and sends value-changed.
class PageControl : public Control {
public:
    using Control::Control;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    // Only draw reads this, and the change shows at the next redraw.
    void setHidesForSinglePage(bool hides) { hidesForSingle_ = hides; }
    void setDefersCurrentPageDisplay(bool defers) { defers_ = defers; }
    void updateCurrentPageDisplay() { setNeedsDisplay(); }
    // Neither colour setter asks for a redraw; the new colours show when the control is next
    // drawn.
    void setPageIndicatorTintColor(Color color) { dotColor_ = color; }
    Color pageIndicatorTintColor() const { return dotColor_; }
    void setCurrentPageIndicatorTintColor(Color color) { currentDotColor_ = color; }
    Color currentPageIndicatorTintColor() const { return currentDotColor_; }

    std::string stateText() const override;

    void draw(Painter& painter, Rect dirty) override;

protected:
    void didTapInside() override;

private:
    int pages_ = 0;
    // Stays within 0 to pages_ - 1, or 0 when there are no pages.
    int current_ = 0;
    bool hidesForSingle_ = false;
    bool defers_ = false;
    // Half-transparent white for the other pages' dots, against full white for the current one.
    Color dotColor_ = Color::rgb(255, 255, 255, 0.5);
    Color currentDotColor_ = Color::white();
};

}  // namespace platform
