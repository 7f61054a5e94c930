#pragma once

#include "campus/PersonalCenterDelegate.h"
#include "platform/base/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class PersonalCenterHeadView;

// The personal centre, a plain view controller pushed by the menu: the user's gold summary in
// the head, the points history below it, and the ways on to the rankings, the gold rules and
// the credits mall. It sets the look of every navigation bar on its way in. Replies that fail
// show nothing.
class PersonalCenterViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public PersonalCenterDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kSummaryPath = "app/integral/get_integral_by_id_and_type.action";
    static constexpr const char* kHistoryPath = "app/integral/get_integral_by_type.action";
    static constexpr const char* kMallPath = "app/order/get_duiba_url.action";

    PersonalCenterHeadView* headView() const { return headView_.get(); }
    platform::TableView* personalTableView() const { return personalTableView_.get(); }
    const platform::Value& dataArray() const { return dataArray_; }
    const platform::Value& dataDic() const { return dataDic_; }
    const platform::Value& hasPub() const { return hasPub_; }

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;

    void lookRankingHistory(bool isMyGold) override;
    void goLottery() override;
    void goExchange() override;
    void lookGlodRule() override;

protected:
    void viewDidLoad() override;

private:
    void showNaviBar();
    void loadTableView();
    void loadHeadView();
    void loadUserInfoIntegral();
    void loadPersonalIntergralList();
    void showSummary(const platform::Value& result);
    // The lottery ("1") and the exchange ("0"): one request at a time.
    void openMall(const std::string& businessType);
    void showMall(const std::string& address);

    std::shared_ptr<PersonalCenterHeadView> headView_;
    std::shared_ptr<platform::TableView> personalTableView_;
    platform::Value dataArray_ = platform::Value::array();
    platform::Value dataDic_;
    platform::Value hasPub_;
    bool mallRequestPending_ = false;
};
