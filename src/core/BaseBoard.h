#pragma once

#include "core/chooseBuildingAndFloorDeledate.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace platform {
class Control;
class FormRequest;
class SignalScrollView;
class TableView;
class View;
}  // namespace platform

class ReplyRelay;
class SingalLetonButton;

// The base of almost every screen: the common navigation-bar look (which lays the screen-cast
// button over the window), the back button, the drop-down menu of the right bar button,
// leaving class on LISTEN_OFF, the replies of the two screen-cast requests, and a list source
// of no rows. A screen that handles a bar button or a lifecycle event itself replaces the
// base behaviour for it. The screen-cast requests report to an owner of their own, so their
// replies reach the base whatever the screen does with its own replies.
class BaseBoard : public platform::ScreenBoard,
                  public platform::TableViewDataSource,
                  public platform::TableViewDelegate,
                  public chooseBuildingAndFloorDeledate {
public:
    BaseBoard();
    ~BaseBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Signals, all named after BaseBoard itself.
    static std::string HIDE_POPUP();
    static std::string PANEL();
    static std::string MY_INFO();
    static std::string MY_CLASS();
    static std::string SETTING();
    static std::string LISTEN_OFF();
    static std::string HISTORY_TEST();
    static std::string HISTORY_QUESTION();
    static std::string MY_CENTER();
    // Declared for the menu, sent by none of its rows: the own check-in record and one's own
    // home page with its notes.
    static std::string MY_CHECKIN();
    static std::string MY_NOTE();

    // The tags of the two screen-cast requests.
    static constexpr int kTagSocketInfo = 10;
    static constexpr int kTagGateway = 2;

    // Called while the screen creates its views.
    void showNaviBar();
    void showBackBtn();
    // Lays the screen-cast button over the window (the end of showNaviBar).
    void showMenuBtn();

    // The screen-cast flow, on the screen the button reports to.
    void btnAirplay(platform::Control& sender);
    void getSocketInfoJudgeTime();
    void sureBtnClickWithClassroomId(const std::string& classroomId) override;
    void tapBegin();

    // Offers the phone to a gateway as its screen-cast source. The button turns selected once
    // the request has gone out (at once, or when the phone's address is known); one that
    // cannot go out (no gateway, no address for the phone) is reported, the button unchanged.
    static void offerPhoneTo(const std::string& gateway, bool reportSuccess);

    void handleUISignal_BaseBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);

    // No rows in any section.
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;

    // For subclasses; the base never touches them.
    std::shared_ptr<platform::SignalScrollView> myScrollView;
    std::shared_ptr<platform::TableView> myTableView;

    // The menu's cover from its building until the next menu replaces it.
    platform::View* popupView() const { return popupView_.get(); }
    // The screen-cast button, on the screen that laid it.
    SingalLetonButton* btnAirPlay() const { return btnAirPlay_.get(); }

protected:
    // A screen that lays the cast button brings it back over whatever covered the window
    // meanwhile (a player, the photo picker, the photo browser), whatever it does itself on
    // its lifecycle signals.
    void viewDidAppear(bool animated) override;
    // The router fills a tab host's view, bars included; the tab screen it shows, when it
    // keeps clear of the bars as showNaviBar makes it, starts below them.
    static void placeTabScreenBelowBars();
    // What the two tab hosts (the main screen and the in-class one) share: their tab bar along
    // the bottom edge over the router's full-size view, and opening a tab below the bars.
    static void layoutTabHost(platform::View& host, platform::View* tabbar, double tabbarOriginY, double tabbarHeight);
    static void openTab(const std::string& tab, bool animated);
    // The drop-down menu of the right bar button, built afresh each time.
    void showPopupMenu();
    void removePopup();
    // Keeps the screen alive off its stack, for work the user may leave it during (a start
    // on its way, a run): the hold lies in the run loop, so it ends with the loop's reset and
    // never keeps the screen from a window gone at the program's end. letGo ends it after the
    // current call, never inside it.
    void keepAlive(const char* why);
    void letGo(const char* why);

private:
    void addMenuRow(platform::View& panel, int row, const std::string& signal, const std::string& text);
    void addAvatarRow(platform::View& panel, const platform::Value& record);
    void pushOnMainStack(const std::shared_ptr<platform::ViewController>& screen);
    void openOwnPage(const std::string& identifier);

    void handleCastReply(platform::FormRequest& request);
    void handleSocketInfoReply(platform::FormRequest& request);
    void handleGatewayReply(platform::FormRequest& request);
    void openClassroomChooser();

    std::shared_ptr<platform::View> popupView_;
    std::shared_ptr<SingalLetonButton> btnAirPlay_;
    // Whether this screen lays the cast button (showMenuBtn found a login value).
    bool laysCastButton_ = false;
    // The owner of the screen-cast requests; they end with the screen.
    std::unique_ptr<ReplyRelay> castReplies_;
};
