#pragma once

#include "platform/ui/PageControl.h"

// A page control with a style: 0 is the plain page control; 1 shows each page's dot as a
// picture, 8 x 8 points at the dot's place, "page_select" for the current page and
// "page_normal" for the others.
class CVPageControlView : public platform::PageControl {
public:
    using PageControl::PageControl;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kDotSize = 8;

    int pageControlStyle() const { return pageControlStyle_; }
    void setPageControlStyle(int style);

    // The dot of each page in the control's points: where the plain control puts its dots,
    // kDotSize square from their top left corner in style 1.
    platform::Rect dotRect(int page) const;

    void draw(platform::Painter& painter, platform::Rect dirty) override;

private:
    int pageControlStyle_ = 0;
};
