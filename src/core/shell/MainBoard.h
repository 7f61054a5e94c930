#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

class AppTabbar_iPhone;
class StudentCheckin;

// The root screen out of class: one shared instance hosting the four tab screens through the
// shared tab router, with the main tab bar over its bottom edge. Other screens push on its
// stack while the in-class flag is off.
class MainBoard : public BaseBoard {
public:
    MainBoard();
    ~MainBoard() override;

    static const std::shared_ptr<MainBoard>& sharedInstance();
    static bool hasSharedInstance();
    // Tests only: the next sharedInstance makes a new screen.
    static void resetSharedInstance();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The tab names, which are the router's names.
    static std::string TAB_0();
    static std::string TAB_1();
    static std::string TAB_2();
    static std::string TAB_3();
    static std::string TAB_4();
    static std::string tabName(int index);

    static constexpr double kTabbarHeight = 50;

    // Selects the tab on the bar and opens it without animation; other values do nothing.
    void selectIndexPage(int index);

    // Today's check-in times of the student role; nothing for a teacher, without a login or
    // without a school.
    void getSignTime();
    // The automatic check-in: scheduling for the current list, and one check-in for an item.
    void setTask();
    void autoCheckin(const platform::Value& item);
    // The replies of the check-in requests; the screen sends no others of its own.
    void handleRequest(platform::FormRequest& request) override;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_AppTabbar_iPhone_btn_tab0(platform::UISignal& signal);
    void handleUISignal_AppTabbar_iPhone_btn_tab1(platform::UISignal& signal);
    void handleUISignal_AppTabbar_iPhone_btn_tab2(platform::UISignal& signal);
    void handleUISignal_AppTabbar_iPhone_btn_tab3(platform::UISignal& signal);
    void handleUISignal_AppTabbar_iPhone_btn_tab4(platform::UISignal& signal);

    AppTabbar_iPhone* tabbar() const { return tabbar_.get(); }
    double tabbarOriginY() const { return tabbarOriginY_; }
    int selIndexPage() const { return selIndexPage_; }

    // The student's check-in state (`arraySignList`, `dictSel`).
    StudentCheckin& checkin() const { return *checkin_; }

private:
    void createViews();
    void layoutViews();
    void tabButtonTouched(int index);

    std::unique_ptr<StudentCheckin> checkin_;
    std::shared_ptr<AppTabbar_iPhone> tabbar_;
    double tabbarOriginY_ = 0;
    int selIndexPage_ = 0;
};
