/*
 * Builds a teacher's page: a custom bar with a back button, a header with the picture, the name
 * and either a chat or an add button, and a list of the teacher's resources. On CREATE_VIEWS,
 * buildLayout makes the views and loadContent fills them from dictTeacher_ and sends the resource
 * request. handleRequest routes replies by tag. A list reply fills arraySource_ for numberOfRows
 * and cellForRow. An add reply reports its result and may switch the buttons. pending_ keeps at
 * most one add request out, from the send until its reply is taken.
 */
#include "campus/TeacherHomePageViewController.h"

#include "campus/TeacherHomeCell.h"
#include "core/FriendRequestAlert.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "messaging/ChatBoard.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

// The height of the custom bar; the table starts below it.
constexpr double kTop = 64;
constexpr double kTeacherHeaderHeight = 150;
constexpr double kTeacherAvatarSize = 70;
// A fixed page size sent as text with every list request.
constexpr const char* kPageSize = "100";

// Failures raise an alert and show the failure message.
const ReplyHandler::Rules kTeacherHomeReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                                 ReplyHandler::Rules::Pass110::Never,
                                                 ReplyHandler::Rules::FailureTip::Message};

std::shared_ptr<Button> headerButton(const std::string& title, Color color)
{
    // Both header buttons share one frame, 100 wide and centred at W / 2. showFriendButtons keeps
    // just one of them visible.
    auto button = make<Button>(Rect{MainScreen::width() / 2 - 50, 105, 100, 33});
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setBackgroundColor(color);
    return button;
}

}  // namespace

const ClassInfo& TeacherHomePageViewController::classInfo()
{
    static const ClassInfo info("TeacherHomePageViewController", &BaseBoard::classInfo(),
                                {handler("ScreenBoard", &TeacherHomePageViewController::handleUISignal_ScreenBoard)});
    return info;
}

void TeacherHomePageViewController::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        buildLayout();
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        // The layout's own back button stands in for the bar.
        hideNavigationBar(true);
    }
}

// What the page's layout in "Main" holds: the bar with its back button, the list and its
// header with the picture, the name and the two buttons.
void TeacherHomePageViewController::buildLayout()
{
    const double W = MainScreen::width();
    auto bar = make<ImageView>(Rect{0, 0, W, kTop});
    bar->setImageNamed("navi_bar2");
    bar->setUserInteractionEnabled(true);
    btnBack_ = make<Button>(Rect{0, 20, 44, 44});
    btnBack_->setImageNamed("navi_back");
    btnBack_->addTarget(this, &TeacherHomePageViewController::touchBackBtn, TouchUpInside);
    bar->addSubview(btnBack_);
    view()->addSubview(bar);

    header_ = make<View>(Rect{0, 0, W, kTeacherHeaderHeight});
    avatar_ = make<ImageView>(Rect{0, 0, kTeacherAvatarSize, kTeacherAvatarSize});
    lbName_ = make<Label>();
    lbName_->setFont(Font::system(16));
    btnMessage_ = headerButton("发消息", Color::rgb(87, 182, 39));
    btnMessage_->addTarget(this, &TeacherHomePageViewController::touchChatBtn, TouchUpInside);
    btnAdd_ = headerButton("加为同事", Color::rgb(250, 173, 54));
    btnAdd_->addTarget(this, &TeacherHomePageViewController::touchAddBtn, TouchUpInside);
    // The header is attached to the table later, in loadContent.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{avatar_, lbName_, btnMessage_, btnAdd_})
        header_->addSubview(v);

    myTableView = make<TableView>(Rect{});
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    myTableView->setBackgroundColor(Color::clear());
    // The cell is registered from the interface resource, and cellForRow still makes one itself if
    // dequeuing gives none.
    InterfaceResource::main().registerCells(*myTableView, {TeacherHomeCell::kIdentifier});
    view()->addSubview(myTableView);
}

void TeacherHomePageViewController::loadContent()
{
    const double W = MainScreen::width();
    myTableView->setTableHeaderView(header_);
    myTableView->setFrame({0, kTop, W, MainScreen::height() - kTop});
    // Every load asks for the first page, offset 0.
    pageOffset_ = 0;
    getResourceList();

    // A 70-point avatar centred at (W / 2, 50) has its frame at x = W / 2 − 35, y = 15. The name
    // label therefore starts at W / 2 + 45, level with the avatar.
    avatar_->setCenter({W / 2, 50});
    avatar_->setCornerRadius(kTeacherAvatarSize / 2);
    avatar_->setClipsToBounds(true);
    avatar_->setBorderColor(Color::white());
    avatar_->setBorderWidth(5);
    setImageWithURL(*avatar_, dictTeacher_["picUrl"].toText(), "default_avatar");
    const Rect a = avatar_->frame();
    lbName_->setFrame({a.maxX() + 10, a.y, 200, a.height});
    lbName_->setText(dictTeacher_["nickName"].toText());
    // A truthy "friendStatus" shows chat, and anything else shows add.
    showFriendButtons(dictTeacher_["friendStatus"].toBool());
}

void TeacherHomePageViewController::showFriendButtons(bool colleagues)
{
    // Exactly one of the two buttons is visible for either value.
    btnMessage_->setHidden(!colleagues);
    btnAdd_->setHidden(colleagues);
}

// ---- requests ----

void TeacherHomePageViewController::getResourceList()
{
    ServerRequest::signedIn(this, kListPath)
        .field("userId", dictTeacher_["userId"])
        .field("pageOffset", std::to_string(pageOffset_))
        .field("pageSize", kPageSize)
        .field("schoolCode", dictTeacher_["schoolCode"])
        .send(kTagList);
}

void TeacherHomePageViewController::sendRequestData(const std::string& remark)
{
    // A second send while an add is out does nothing.
    if (pending_.underway(kTagAdd)) return;
    auto request = ServerRequest::signedIn(this, kAddPath)
                       .field("acceptUserId", dictTeacher_["id"])
                       .field("remark", remark)
                       .field("schoolCode", dictTeacher_["schoolCode"])
                       .field("friendAuth", dictTeacher_["friendAuth"])
                       .send(kTagAdd);
    // Tracking the request lets handleRequest's take free the guard when its reply comes.
    pending_.track(request, kTagAdd, Value());
}

// ---- buttons ----

void TeacherHomePageViewController::touchBackBtn()
{
    if (stack()) stack()->pop(true);
}

void TeacherHomePageViewController::touchChatBtn()
{
    auto chat = make<ChatBoard>();
    chat->setDictFriend(dictTeacher_);
    if (stack()) stack()->push(chat, true);
}

void TeacherHomePageViewController::touchAddBtn()
{
    // Checked here as well, so no note alert opens while a request is outstanding.
    if (pending_.underway(kTagAdd)) return;
    // When "friendAuth" is false, no note is asked for, and the fixed no-verification remark is
    // sent at once.
    if (!dictTeacher_["friendAuth"].toBool()) {
        sendRequestData(FriendRequestAlert::kNoVerification);
        return;
    }
    std::weak_ptr<Responder> weak = weak_from_this();
    // The alert's callback sends the note the user typed as the remark.
    FriendRequestAlert::show(weak, [this](const std::string& note) { sendRequestData(note); });
}

// ---- the list ----

int TeacherHomePageViewController::numberOfRows(TableView&, int) { return static_cast<int>(arraySource_.count()); }

std::optional<double> TeacherHomePageViewController::heightForRow(TableView&, IndexPath)
{
    return TeacherHomeCell::kRowHeight;
}

std::shared_ptr<TableViewCell> TeacherHomePageViewController::cellForRow(TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<TeacherHomeCell>(table.dequeueReusableCell(TeacherHomeCell::kIdentifier));
    if (!cell) cell = make<TeacherHomeCell>();
    cell->setSelectionStyle(CellSelectionStyle::None);
    // The row is within arraySource_ because numberOfRows counts it.
    cell->loadContent(arraySource_.at(static_cast<size_t>(path.row)));
    return cell;
}

// ---- replies ----

void TeacherHomePageViewController::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kTeacherHomeReplyRules);
    // A pending outcome returns before take, so the add guard stays in place.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // Whatever the answer, the add button is free again.
    pending_.take(request);
    // A reply without data ends here, and only the list request shows a toast for it.
    if (reply.outcome == ReplyHandler::Outcome::NoData) {
        if (reply.tag == kTagList) ToastCenter::shared().showMessage("此无教程资源");
        return;
    }
    if (!reply.succeeded()) return;
    if (reply.tag == kTagList) {
        const Value& result = reply.envelope.result();
        arraySource_ = result.isArray() ? result : Value::array();
        myTableView->reloadData();
    } else if (reply.tag == kTagAdd) {
        // When verification is needed, the request waits on the teacher, so the buttons stay as
        // they are. Otherwise the pair are now colleagues, and chat replaces add.
        if (dictTeacher_["friendAuth"].toBool()) {
            AlertBox::showMessage("发送成功，等待对方验证");
        } else {
            AlertBox::showMessage("添加好友成功");
            showFriendButtons(true);
        }
    }
}
