#include "platform/ui/PageControl.h"

#include <algorithm>

namespace platform {

const ClassInfo& PageControl::classInfo()
{
    static const ClassInfo info("PageControl", &Control::classInfo());
    return info;
}

void PageControl::setNumberOfPages(int pages)
{
    pages_ = std::max(pages, 0);
    current_ = std::clamp(current_, 0, std::max(pages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    current_ = std::clamp(page, 0, std::max(pages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::didTapInside()
{
    int next = lastTouchLocation().x >= bounds().width / 2 ? current_ + 1 : current_ - 1;
    if (next < 0 || next >= pages_) return;
    setCurrentPage(next);
    sendActions(ValueChanged);
}

std::string PageControl::stateText() const
{
    return "page " + std::to_string(current_ + 1) + "/" + std::to_string(pages_);
}

}  // namespace platform
