/*
 * Runs the personal centre. viewDidLoad styles the bars, builds the table and its head, then sends
 * the summary and history requests, whose replies fill the head and the rows. Head buttons reach
 * the centre as the head's delegate and push the ranking, the rules or, after a third request, a
 * mall web screen on the same stack. The summary reply is kept in dataDic_ and hasPub_ for the
 * screens pushed later, and each request's handler holds the centre through a shared pointer.
 */
#include "campus/PersonalCenterViewController.h"

#include "campus/GlodRuleViewController.h"
#include "campus/GoldRequest.h"
#include "campus/MallWebBoard.h"
#include "campus/NaviBackButton.h"
#include "campus/NibCell.h"
#include "campus/PersonalCenterCell.h"
#include "campus/PersonalCenterHeadView.h"
#include "campus/RankingViewController.h"
#include "core/LoginStore.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/View.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

// Only a web address may become a mall screen: a server text naming a file or another scheme
// opens nothing.
bool isWebAddress(const std::string& address)
{
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

const ClassInfo& PersonalCenterViewController::classInfo()
{
    static const ClassInfo info("PersonalCenterViewController", &ViewController::classInfo());
    return info;
}

void PersonalCenterViewController::viewDidLoad()
{
    // Laid out below the bars, where its table or page of the screen's height less the bars fits.
    setExtendsUnderBars(false);
    setTitle("个人中心");
    if (BoardStack* stack = navigationController()) stack->setNaviBarHidden(false, true);
    showNaviBar();
    // The table comes before the head, which becomes its header, and both come before the
    // requests, whose replies write into them.
    loadTableView();
    loadHeadView();
    loadUserInfoIntegral();
    loadPersonalIntergralList();
}

// The look stays with every bar of the application after the centre has gone.
void PersonalCenterViewController::showNaviBar()
{
    NaviBar::Look& look = NaviBar::appearance();
    look.tintColor = Color::white();
    look.titleColor = Color::white();
    look.backgroundImage = Image::named("navi_bg")->stretchable(1, 0);
    NaviBar::refreshAll();
    NaviBackButton::install(*this, NaviBackButton::Picture::Image);
}

void PersonalCenterViewController::loadTableView()
{
    // The table takes the screen's height less 64 points for the bars.
    personalTableView_ = make<TableView>(Rect{0, 0, MainScreen::width(), MainScreen::height() - 64}, TableStyle::Plain);
    personalTableView_->setDataSource(this);
    personalTableView_->setDelegate(this);
    view()->addSubview(personalTableView_);
}

void PersonalCenterViewController::loadHeadView()
{
    // The resource's head is preferred; a plainly built head is used when the resource gives
    // nothing or another type.
    headView_ = std::dynamic_pointer_cast<PersonalCenterHeadView>(
        InterfaceResource::main().makeView("PersonalCenterHeadView"));
    if (!headView_) headView_ = make<PersonalCenterHeadView>();
    headView_->setDelegate(this);
    ImageView* avatar = headView_->avatar();
    avatar->setClipsToBounds(true);
    // Half the height rounds the picture, e.g. 35 for the head's 70-point avatar.
    avatar->setCornerRadius(avatar->height() / 2);
    personalTableView_->setTableHeaderView(headView_);
}

void PersonalCenterViewController::loadUserInfoIntegral()
{
    // The handler holds self, so the centre it writes into exists when it runs.
    auto self = std::static_pointer_cast<PersonalCenterViewController>(shared_from_this());
    Value fields = Value::dict({{"id", LoginStore::userId()}, {"userType", "2"}});
    GoldRequest::get(self, kSummaryPath, fields, [self](std::optional<Value> result) {
        // A failed reply leaves the head's labels empty.
        if (result) self->showSummary(*result);
    });
}

void PersonalCenterViewController::loadPersonalIntergralList()
{
    auto self = std::static_pointer_cast<PersonalCenterViewController>(shared_from_this());
    Value fields = Value::dict({{"id", LoginStore::userId()}, {"userType", "2"}});
    GoldRequest::get(self, kHistoryPath, fields, [self](std::optional<Value> result) {
        // A failed reply keeps the earlier rows, which are none at first.
        if (!result) return;
        // Anything but a list has no rows, as the rankings read it.
        self->dataArray_ = result->isArray() ? *result : Value::array();
        self->personalTableView_->reloadData();
    });
}

// The picture and the name are the user record's; the numbers are the reply's.
void PersonalCenterViewController::showSummary(const Value& result)
{
    Value own = LoginStore::ownRecord();
    setImageWithURL(*headView_->avatar(), own["picUrl"].toText());
    headView_->name()->setText(own["nickName"].toText());
    dataDic_ = result;
    headView_->ranking()->setText(result["nowSort"].toText());
    headView_->myGold()->setText(result["totalScore"].toText());
    headView_->clubGold()->setText(result["pubScore"].toText());
    hasPub_ = result["hasPub"];
    // When hasPub reads 0, the club column is removed from the head.
    if (hasPub_.toInt() == 0) headView_->layOutWithoutClub(MainScreen::width());
}

// There are zero rows until the history reply arrives, since dataArray_ starts as an empty list.
int PersonalCenterViewController::numberOfRows(TableView&, int) { return static_cast<int>(dataArray_.count()); }

std::shared_ptr<TableViewCell> PersonalCenterViewController::cellForRow(TableView& table, IndexPath path)
{
    // A row comes reused, from the resource or plainly built, in that order. Selection is turned
    // off because touching a row does nothing.
    auto cell = dequeueOrLoadCell<PersonalCenterCell>(table, "PersonalCenterCell");
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->loadCellWithDic(dataArray_[path.row]);
    return cell;
}

void PersonalCenterViewController::lookRankingHistory(bool isMyGold)
{
    auto ranking = make<RankingViewController>();
    // The ranking screen gets whatever summary has arrived by the time it opens.
    ranking->setIntegralInfo(dataDic_);
    ranking->setIsMyGold(isMyGold);
    if (BoardStack* stack = navigationController()) stack->push(ranking, true);
}

void PersonalCenterViewController::lookGlodRule()
{
    auto rules = make<GlodRuleViewController>();
    // The rules screen likewise gets the hasPub value known when it opens.
    rules->setHasPub(hasPub_);
    if (BoardStack* stack = navigationController()) stack->push(rules, true);
}

void PersonalCenterViewController::goLottery() { openMall("1"); }

void PersonalCenterViewController::goExchange() { openMall("0"); }

void PersonalCenterViewController::openMall(const std::string& businessType)
{
    // Lottery and exchange share this flag, so while either request is out both buttons do
    // nothing.
    if (mallRequestPending_) return;
    mallRequestPending_ = true;
    auto self = std::static_pointer_cast<PersonalCenterViewController>(shared_from_this());
    Value fields = Value::dict({{"uid", LoginStore::userId()}, {"utype", "2"}, {"businessType", businessType}});
    GoldRequest::get(self, kMallPath, fields, [self](std::optional<Value> result) {
        // The flag is cleared before the result is read, so a failed reply allows another try.
        self->mallRequestPending_ = false;
        if (result) self->showMall(result->toText());
    });
}

// Pushed on the centre's own stack; a centre that has left its stack opens nothing.
void PersonalCenterViewController::showMall(const std::string& address)
{
    BoardStack* stack = navigationController();
    // A reply that is not an http or https address is dropped.
    if (!stack || !isWebAddress(address)) return;
    auto mall = make<MallWebBoard>();
    mall->setAddress(address);
    stack->push(mall, true);
}
