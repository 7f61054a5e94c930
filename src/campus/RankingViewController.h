#pragma once

#include "campus/RankingHeadDelegate.h"
#include "platform/base/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>

class RankingHeadView;

// The gold ranking, by own gold or by club gold: the user's summary in the head (as the personal
// centre hands it over) and the server's ranking below, the user's row moved to the best rank
// of its gold count. Replies that fail show nothing.
class RankingViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public RankingHeadDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kRankingPath = "app/integral/get_integral_list.action";

    void setIntegralInfo(platform::Value info) { integralInfo_ = std::move(info); }
    const platform::Value& integralInfo() const { return integralInfo_; }
    void setIsMyGold(bool isMyGold) { isMyGold_ = isMyGold; }
    bool isMyGold() const { return isMyGold_; }

    RankingHeadView* headView() const { return headView_.get(); }
    platform::TableView* rankingTableView() const { return rankingTableView_.get(); }
    const platform::Value& dataArray() const { return dataArray_; }

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;

    void howAcquireMoreGlod() override;

protected:
    void viewDidLoad() override;

private:
    void loadTableView();
    void loadHeadView();
    void loadIntegralRanking();

    std::shared_ptr<RankingHeadView> headView_;
    std::shared_ptr<platform::TableView> rankingTableView_;
    platform::Value dataArray_ = platform::Value::array();
    platform::Value integralInfo_;
    bool isMyGold_ = true;
};
