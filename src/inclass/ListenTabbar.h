#pragma once

#include "platform/ui/TemplateCell.h"

#include <memory>

namespace platform {
class Button;
}

// The in-class tab bar: five template tabs, only tab 4 with a badge (the unread sum), and the
// centre button "上课中" that ends class.
class ListenTabbar : public platform::TemplateCell {
public:
    ListenTabbar();
    ~ListenTabbar() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void selectTab0() { selectTab(0); }
    void selectTab1() { selectTab(1); }
    void selectTab2() { selectTab(2); }
    void selectTab3() { selectTab(3); }
    void selectTab4() { selectTab(4); }
    void selectTab(int index);
    void deselectAll();
    void setBadgeStatus();
    int getMessageUnReadCount() const;
    void loadCenterBtn();
    // Ends class: LISTEN_OFF of BaseBoard, from the bar.
    void btnListenClickAciton();

    platform::Button* centreButton() const { return centreButton_.get(); }

    void load() override;
    void unload() override;

private:
    std::shared_ptr<platform::Button> centreButton_;
};
