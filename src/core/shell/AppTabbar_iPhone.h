#pragma once

#include "platform/net/RequestOwner.h"
#include "platform/ui/TemplateCell.h"

#include <memory>

namespace platform {
class Button;
class FormRequest;
class View;
}  // namespace platform

// The main tab bar: five template tabs with badges fed by the message poller and the
// conversation store, and the centre button over the middle that starts class.
class AppTabbar_iPhone : public platform::TemplateCell, public platform::RequestOwner {
public:
    AppTabbar_iPhone();
    ~AppTabbar_iPhone() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagSocketInfo = 9527;
    static constexpr double kConnectWait = 1.0;

    void selectTab0() { selectTab(0); }
    void selectTab1() { selectTab(1); }
    void selectTab2() { selectTab(2); }
    void selectTab3() { selectTab(3); }
    void selectTab4() { selectTab(4); }
    void selectTab(int index);
    void deselectAll();
    void setBadgeStatus();
    int getMessageUnReadCount() const;

    // Starting class.
    void clickListenBtn();
    void getSocketInfo();
    void handleRequest(platform::FormRequest& request) override;
    void switchClassStatus();

    platform::Button* centreButton() const { return centreButton_.get(); }

    static void raiseLowElements(platform::View& bar);

    void load() override;
    void unload() override;

private:
    std::shared_ptr<platform::Button> centreButton_;
};
