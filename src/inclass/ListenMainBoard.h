#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

class ListenTabbar;

// The root screen in class: one shared instance showing the in-class tabs through the shared
// tab router, with the in-class tab bar over its bottom edge. Each class start gives it fresh
// resource, question and test screens. Other screens push on its stack while in class.
class ListenMainBoard : public BaseBoard {
public:
    static const std::shared_ptr<ListenMainBoard>& sharedInstance();
    // Tests only: the next sharedInstance makes a new screen.
    static void resetSharedInstance();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string TAB_0();
    static std::string TAB_1();
    static std::string TAB_2();
    static std::string TAB_3();
    static std::string TAB_4();
    static std::string tabName(int index);

    static constexpr double kTabbarHeight = 50;

    // Selects the tab on the bar and opens it without animation; other values do nothing.
    void selectIndexPage(int index);

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_ListenTabbar_btn_tab0(platform::UISignal& signal);
    void handleUISignal_ListenTabbar_btn_tab1(platform::UISignal& signal);
    void handleUISignal_ListenTabbar_btn_tab2(platform::UISignal& signal);
    void handleUISignal_ListenTabbar_btn_tab3(platform::UISignal& signal);
    void handleUISignal_ListenTabbar_btn_tab4(platform::UISignal& signal);

    ListenTabbar* tabbar() const { return tabbar_.get(); }
    double tabbarOriginY() const { return tabbarOriginY_; }
    int selIndexPage() const { return selIndexPage_; }

    void load() override;

private:
    void createViews();
    void layoutViews();
    void tabButtonTouched(int index);

    std::shared_ptr<ListenTabbar> tabbar_;
    double tabbarOriginY_ = 0;
    int selIndexPage_ = 0;
};
