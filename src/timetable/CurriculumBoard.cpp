/*
 * Runs a teacher's course page. It draws its own black status strip and bar, a header with the
 * teacher's avatar and name plus the buttons for the page's mode, and a table of the teacher's
 * courses. CREATE_VIEWS leads to loadContent, which builds the views and asks for the course list.
 * Every reply comes back through handleRequest, where the request tag picks the action. Tapping a
 * course opens it and, the first time only, fetches its lessons, which are matched to their course
 * through lessonRequests_. dictUser_ must be set before the views are built, because the header
 * and the requests read it.
 */
#include "timetable/CurriculumBoard.h"

#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/FriendRequestAlert.h"
#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "core/DownloadPopupView.h"
#include "core/PreviewDataSource.h"
#include "messaging/ChatBoard.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "timetable/CurriculumCell.h"

using namespace platform;

namespace {

constexpr const char* kCoursesPath = "app/my/get_teacher_course.action";
constexpr const char* kCurriculumLessonsPath = "app/my/get_simple_course_char.action";
constexpr const char* kFriendPath = "app/friend/add_friend.action";
constexpr const char* kCurriculumCellIdentifier = "cell";
// The strip is 20 high and the bar 44, so kBars (64) is where content starts below both. The
// header is 121 high.
constexpr double kCurriculumStatusBar = 20, kBars = 64, kCurriculumHeaderHeight = 121;
// Transport failures show the network alert, failure statuses the server's message as a tip.
const ReplyHandler::Rules kCurriculumReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                                ReplyHandler::Rules::Pass110::Never,
                                                ReplyHandler::Rules::FailureTip::Message};

// Builds a header button from a normal and a pressed image, a white 15-point title, a frame and
// the signal it sends when tapped.
std::shared_ptr<BaseButton> headerButton(const char* image, const char* pressed, const char* title, Rect frame,
                                         std::string signal)
{
    auto button = BaseButton::initBaseBtn(Image::named(image), Image::named(pressed), title, Color::white(),
                                          Font::system(15));
    button->setFrame(frame);
    button->setSignal(std::move(signal));
    return button;
}

}  // namespace

// The course list starts as an empty array, so numberOfRows returns 0 until the list reply
// arrives.
CurriculumBoard::CurriculumBoard() : arrayCurriculum_(Value::array()) {}

CurriculumBoard::~CurriculumBoard() = default;

const ClassInfo& CurriculumBoard::classInfo()
{
    // Built once. It routes the "CurriculumBoard" signal group to handleUISignal_CurriculumBoard
    // and the "ScreenBoard" group to handleUISignal_ScreenBoard.
    static const ClassInfo info("CurriculumBoard", &BaseBoard::classInfo(),
                                {
                                    handler("CurriculumBoard", &CurriculumBoard::handleUISignal_CurriculumBoard),
                                    handler("ScreenBoard", &CurriculumBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

// Every signal name is scoped to the "CurriculumBoard" group, which is the group classInfo routes
// to handleUISignal_CurriculumBoard.
std::string CurriculumBoard::NAVI_BACK() { return signalName("CurriculumBoard", "NAVI_BACK"); }
std::string CurriculumBoard::MESSAGE() { return signalName("CurriculumBoard", "MESSAGE"); }
std::string CurriculumBoard::REQUEST() { return signalName("CurriculumBoard", "REQUEST"); }
std::string CurriculumBoard::REJECT() { return signalName("CurriculumBoard", "REJECT"); }
std::string CurriculumBoard::ACCEPT() { return signalName("CurriculumBoard", "ACCEPT"); }
std::string CurriculumBoard::PLAY() { return signalName("CurriculumBoard", "PLAY"); }
std::string CurriculumBoard::DOWNLOAD() { return signalName("CurriculumBoard", "DOWNLOAD"); }
std::string CurriculumBoard::PLAY_VIDEO() { return signalName("CurriculumBoard", "PLAY_VIDEO"); }
std::string CurriculumBoard::OPEN_FILE() { return signalName("CurriculumBoard", "OPEN_FILE"); }
std::string CurriculumBoard::CLOSE() { return signalName("CurriculumBoard", "CLOSE"); }

// The page draws its own bar; the stack's stays hidden while the page shows.
void CurriculumBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        // A black strip the width of the view and 20 high sits above the board's own bar.
        auto strip = make<View>(Rect{0, 0, view()->width(), kCurriculumStatusBar});
        strip->setBackgroundColor(Color::black());
        view()->addSubview(strip);
        view()->setBackgroundColor(Color::rgb(242, 242, 242));
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        hideNavigationBar(true);
    }
}

void CurriculumBoard::handleUISignal_CurriculumBoard(UISignal& signal)
{
    if (signal.is(NAVI_BACK())) {
        // Pops this board only when it sits on a stack; otherwise the signal does nothing.
        if (BoardStack* s = stack()) s->pop(true);
    } else if (signal.is(MESSAGE())) {
        auto chat = make<ChatBoard>();
        // Opens a chat with the user shown on this page.
        chat->setDictFriend(dictUser_);
        if (BoardStack* s = stack()) s->push(chat, true);
    } else if (signal.is(REQUEST())) {
        askFriendship();
    } else if (signal.is(PLAY())) {
        // PLAY and DOWNLOAD carry the lesson as the signal's object. The tag decides whether the
        // videos or the courseware are asked for.
        requestLessonList(kTagVideos, signal.object());
    } else if (signal.is(DOWNLOAD())) {
        requestLessonList(kTagFiles, signal.object());
    } else if (signal.is(PLAY_VIDEO())) {
        playVideo(signal.object());
    } else if (signal.is(OPEN_FILE())) {
        // The object of OPEN_FILE is read as a text key for the preview.
        openFile(signal.object().toText());
    } else if (signal.is(CLOSE())) {
        closePopup(signal);
    }
}

void CurriculumBoard::loadContent()
{
    // Order matters: showButtonsForType uses the buttons made in buildHeader, and the table needs
    // headerView_ set by buildHeader.
    buildOwnBar();
    buildHeader();
    // When the shown user is the signed-in user, the mode becomes kPageOwn whatever setType gave.
    // No button condition in showButtonsForType matches kPageOwn, so all four buttons are hidden.
    if (dictUser_["id"].toInt() == LoginStore::userId().toInt()) type_ = kPageOwn;
    showButtonsForType();

    double W = view()->width(), H = view()->height();
    // The table starts at y = 64, below the strip and bar, and fills the rest of the height.
    myTableView = make<TableView>(Rect{0, kBars, W, H - kBars});
    myTableView->setBackgroundColor(Color::clear());
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    myTableView->setTableHeaderView(headerView_);
    myTableView->setTableFooterView(make<View>(Rect{}));
    view()->addSubview(myTableView);

    // Sent last, once the table exists, because the reply reloads myTableView.
    getCurriculumList();
}

void CurriculumBoard::buildOwnBar()
{
    // The bar sits right under the 20-high strip. Interaction is turned on so that the back button
    // inside it receives taps.
    auto bar = make<SignalImageView>(Rect{0, kCurriculumStatusBar, view()->width(), 44});
    bar->setImageNamed("navi_bar2");
    bar->setUserInteractionEnabled(true);
    auto back = BaseButton::initBaseBtn(Image::named("navi_back"), nullptr);
    back->setFrame({0, 0, 44, 44});
    back->setSignal(NAVI_BACK());
    bar->addSubview(back);
    view()->addSubview(bar);
}

void CurriculumBoard::buildHeader()
{
    double W = view()->width();
    // Becomes the table's header view, so it scrolls with the courses.
    auto header = make<SignalImageView>(Rect{0, 0, W, kCurriculumHeaderHeight});
    header->setImageNamed("demo_icon2");
    header->setUserInteractionEnabled(true);

    auto mark = make<SignalImageView>(Rect{13, 91, 52, 16});
    mark->setImageNamed("curriculum");
    header->addSubview(mark);

    // Centered: for a width of 320, x = 160 − 40 = 120, for an 80-wide avatar. The name label
    // starts 10 points to the right of it.
    auto picture = AvatarView::initFrame(Rect{W / 2 - 40, 10, 80, 80}, Image::named("demo_icon3"), Color::white());
    setImageWithURL(*picture, dictUser_["picUrl"].toText(), "default_avatar");
    header->addSubview(picture);

    auto name = BaseLabel::initLabel(dictUser_["nickName"].toText(), Font::system(16), Color::white(),
                                     TextAlignment::Left);
    Rect p = picture->frame();
    name->setFrame({p.x + p.width + 10, p.y, 200, p.height});
    header->addSubview(name);

    // Some frames overlap (request at 107–212 with reject at 70–145 and accept at 175–250, message
    // at 200–300 with accept), but each mode shows only its own buttons.
    btnReject_ = headerButton("reject", "reject_pre", "拒绝", {70, 91, 75, 28}, REJECT());
    btnAccept_ = headerButton("accept", "accept_pre", "接受", {175, 91, 75, 28}, ACCEPT());
    btnMessage_ = headerButton("send_message", "send_message_pre", "发送消息", {200, 86, 100, 33}, MESSAGE());
    // Built without headerButton because it has one image and no title.
    auto request = BaseButton::initBaseBtn(Image::named("request"), nullptr);
    request->setFrame({107, 86, 105, 40});
    request->setSignal(REQUEST());
    btnRequest_ = request;
    for (const auto& b : {btnReject_, btnAccept_, btnMessage_, btnRequest_}) header->addSubview(b);
    headerView_ = header;
}

void CurriculumBoard::showButtonsForType()
{
    // Friendship asked: reject and accept. Friend: message. Stranger: request. Any other mode
    // hides all four.
    btnReject_->setHidden(type_ != kPageAsksFriendship);
    btnAccept_->setHidden(type_ != kPageAsksFriendship);
    btnMessage_->setHidden(type_ != kPageFriend);
    btnRequest_->setHidden(type_ != kPageStranger);
}

void CurriculumBoard::showFriendLook()
{
    // Used after a friend is added without verification: only the message button stays visible.
    btnReject_->setHidden(true);
    btnAccept_->setHidden(true);
    btnRequest_->setHidden(true);
    btnMessage_->setHidden(false);
}

void CurriculumBoard::getCurriculumList()
{
    ServerRequest::signedIn(this, kCoursesPath).field("userId", dictUser_["id"]).send(kTagCourses);
}

void CurriculumBoard::getSimpleCourseChar()
{
    // Each lesson request is stored with the course it asked about, so storeLessons can match the
    // reply to that request.
    auto request = ServerRequest::signedIn(this, kCurriculumLessonsPath)
                       .field("courseId", dictSelCurriculm_["id"])
                       .send(kTagLessons);
    lessonRequests_.emplace_back(request, dictSelCurriculm_);
}

void CurriculumBoard::sendRequestData(const std::string& remark)
{
    // Kept as a weak handle, only so friendRequestUnderway can tell whether this request is still
    // in flight.
    friendRequest_ = ServerRequest::signedIn(this, kFriendPath)
                         .field("acceptFriendsId", dictUser_["id"])
                         .field("remark", remark)
                         .send(kTagFriend);
}

// ---- the course list ----

int CurriculumBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayCurriculum_.count()); }

std::shared_ptr<TableViewCell> CurriculumBoard::cellForRow(TableView& table, IndexPath path)
{
    // Reuses a cell by identifier. Only a newly made cell needs initSelf.
    auto cell = std::dynamic_pointer_cast<CurriculumCell>(table.dequeueReusableCell(kCurriculumCellIdentifier));
    if (!cell) {
        cell = make<CurriculumCell>(CellStyle::Default, kCurriculumCellIdentifier);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(CellSelectionStyle::None);
    // The selected row is drawn open, with its lessons.
    cell->setIsSelected(path.row == selIndex_);
    cell->setDictCurriculum(arrayCurriculum_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

std::optional<double> CurriculumBoard::heightForRow(TableView&, IndexPath path)
{
    // A closed row is 88 high. An open row is 78 plus kLessonHeight for each lesson; with 3
    // lessons that is 78 + 3 × kLessonHeight.
    if (path.row != selIndex_) return kClosedRowHeight;
    const Value& course = arrayCurriculum_.at(static_cast<size_t>(path.row));
    return kOpenRowHeight + CurriculumCell::kLessonHeight * static_cast<double>(course["courseChar"].count());
}

void CurriculumBoard::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, false);
    // Tapping the open row closes it. Tapping another row opens that one, and only one row is open
    // at a time because selIndex_ holds one index.
    if (path.row == selIndex_) {
        selIndex_ = -1;
        table.reloadData();
        return;
    }
    selIndex_ = path.row;
    dictSelCurriculm_ = arrayCurriculum_.at(static_cast<size_t>(path.row));
    // Open at once; lessons not fetched yet come with their reply.
    if (!dictSelCurriculm_.has("courseChar")) getSimpleCourseChar();
    table.reloadData();
}

// ---- the friend request ----

bool CurriculumBoard::friendRequestUnderway() const
{
    auto request = friendRequest_.lock();
    // A request that no longer exists counts as not underway; only Started and Ready count as in
    // flight.
    return request && (request->state() == FormRequest::State::Started || request->state() == FormRequest::State::Ready);
}

void CurriculumBoard::askFriendship()
{
    // While a request is underway, more taps send nothing.
    if (friendRequestUnderway()) return;
    // If the user requires verification, the user is first asked for a text. Otherwise the request
    // goes out at once with the no-verification remark.
    if (dictUser_["friendAuth"].toBool())
        askVerificationText();
    else
        sendRequestData(FriendRequestAlert::kNoVerification);
}

void CurriculumBoard::askVerificationText()
{
    std::weak_ptr<Responder> weak = weak_from_this();
    FriendRequestAlert::show(weak, [this](const std::string& text) {
        // The check is made again when the text comes back, because a request may have been sent
        // while the alert was open.
        if (!friendRequestUnderway()) sendRequestData(text);
    });
}

// ---- replies ----

void CurriculumBoard::handleRequest(FormRequest& request)
{
    // ReplyHandler deals with failures under kCurriculumReplyRules. Only a success or a no-data
    // outcome is handled further here.
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kCurriculumReplyRules);
    if (reply.succeeded()) {
        handleSuccess(request, reply);
    } else if (reply.outcome == ReplyHandler::Outcome::NoData) {
        // An empty list shows a tip only for videos and files; an empty reply to any other tag
        // shows nothing.
        if (reply.tag == kTagVideos) ToastCenter::shared().showMessage("此讲暂时没有Lumenware");
        if (reply.tag == kTagFiles) ToastCenter::shared().showMessage("此讲暂时没有课件可供下载");
    }
}

void CurriculumBoard::handleSuccess(FormRequest& request, const ReplyHandler::Reply& reply)
{
    const Value& result = reply.envelope.result();
    switch (reply.tag) {
    case kTagCourses:
        // The whole list is replaced with the result's entries, appended in order.
        arrayCurriculum_ = Value::array();
        for (size_t i = 0; i < result.count(); ++i) arrayCurriculum_.append(result.at(i));
        myTableView->reloadData();
        break;
    case kTagLessons:
        storeLessons(request, result);
        break;
    case kTagFriend:
        handleFriendAdded();
        break;
    case kTagVideos:
    case kTagFiles:
        showLessonPopup(reply.tag, result);
        break;
    default:
        break;
    }
}

void CurriculumBoard::storeLessons(FormRequest& request, const Value& lessons)
{
    for (auto it = lessonRequests_.begin(); it != lessonRequests_.end(); ++it) {
        // The reply is matched to its request by address. An entry whose request is gone locks to
        // null and never matches. After erase, `it` is not used again and the loop returns at
        // once.
        if (it->first.lock().get() != &request) continue;
        Value course = it->second;
        lessonRequests_.erase(it);
        course.set("courseChar", lessons);
        myTableView->reloadData();
        return;
    }
}

void CurriculumBoard::handleFriendAdded()
{
    // With verification, the request only waits for the other side. Without it, the friend is
    // added and the header switches to the message button.
    if (dictUser_["friendAuth"].toBool()) {
        AlertBox::showMessage("发送成功，等待对方验证");
    } else {
        AlertBox::showMessage("添加好友成功");
        showFriendLook();
    }
}
