/*
 * Shows the gold ranking as a table whose header view holds the user's own summary. viewDidLoad
 * builds the table, then the head view, then sends the ranking request, and that order is needed:
 * loadHeadView sets itself as the table's header, and loadIntegralRanking writes into the head
 * view. The head's texts come from integralInfo_, so it must be set before the view loads.
 * isMyGold_ picks between own and club gold, both in the head and in the request. A reply replaces
 * dataArray_ with the rows RankingOrder arranges and reloads the table.
 */
#include "campus/RankingViewController.h"

#include "campus/GlodRuleViewController.h"
#include "campus/GoldRequest.h"
#include "campus/NaviBackButton.h"
#include "campus/NibCell.h"
#include "campus/RankingCell.h"
#include "campus/RankingHeadView.h"
#include "campus/RankingOrder.h"
#include "core/LoginStore.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/View.h"

using namespace platform;

const ClassInfo& RankingViewController::classInfo()
{
    static const ClassInfo info("RankingViewController", &ViewController::classInfo());
    return info;
}

void RankingViewController::viewDidLoad()
{
    // Laid out below the bars, where its table or page of the screen's height less the bars fits.
    setExtendsUnderBars(false);
    setTitle("排行榜");
    NaviBackButton::install(*this, NaviBackButton::Picture::Background);
    loadTableView();
    loadHeadView();
    loadIntegralRanking();
}

void RankingViewController::loadTableView()
{
    rankingTableView_ = make<TableView>(Rect{0, 0, MainScreen::width(), MainScreen::height() - 64}, TableStyle::Plain);
    rankingTableView_->setDataSource(this);
    rankingTableView_->setDelegate(this);
    view()->addSubview(rankingTableView_);
    // Empty until a reply arrives, so numberOfRows gives 0 at first.
    dataArray_ = Value::array();
}

// The club ranking shows the club gold beside its caption; both show the user's own ranks.
void RankingViewController::loadHeadView()
{
    // A plain RankingHeadView is made when the resource gives nothing or a view of another class,
    // so later calls on headView_ always have a view.
    headView_ = std::dynamic_pointer_cast<RankingHeadView>(InterfaceResource::main().makeView("RankingHeadView"));
    if (!headView_) headView_ = make<RankingHeadView>();
    headView_->setDelegate(this);
    rankingTableView_->setTableHeaderView(headView_);
    // Own gold reads "totalScore" and club gold reads "pubScore" from the info handed over.
    headView_->goldLabel()->setText(integralInfo_[isMyGold_ ? "totalScore" : "pubScore"].toText());
    headView_->nowSortLabel()->setText(integralInfo_["nowSort"].toText());
    headView_->hisSortLabel()->setText(integralInfo_["hisSort"].toText());
}

void RankingViewController::loadIntegralRanking()
{
    if (!isMyGold_) headView_->nameGoldLabel()->setText("社团金币:");
    // The reply callback holds this shared pointer, which keeps the controller alive until the
    // reply is handled.
    auto self = std::static_pointer_cast<RankingViewController>(shared_from_this());
    // userType is "2" for own gold and "0" for club gold.
    Value fields = Value::dict({{"userType", isMyGold_ ? "2" : "0"}});
    GoldRequest::get(self, kRankingPath, fields, [self](std::optional<Value> result) {
        // A failed reply leaves dataArray_ as it was, which at first is the empty list.
        if (!result) return;
        self->dataArray_ = RankingOrder::arranged(*result, LoginStore::userId().toText());
        self->rankingTableView_->reloadData();
    });
}

int RankingViewController::numberOfRows(TableView&, int) { return static_cast<int>(dataArray_.count()); }

std::shared_ptr<TableViewCell> RankingViewController::cellForRow(TableView& table, IndexPath path)
{
    auto cell = dequeueOrLoadCell<RankingCell>(table, "RankingCell");
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->loadCellWithDic(dataArray_[path.row]);
    return cell;
}

void RankingViewController::howAcquireMoreGlod()
{
    auto rules = make<GlodRuleViewController>();
    // The rules screen is told whether the user has a club, taken from the same info as the head.
    rules->setHasPub(integralInfo_["hasPub"]);
    // Without a navigation stack, the rules screen is dropped unseen.
    if (BoardStack* stack = navigationController()) stack->push(rules, true);
}
