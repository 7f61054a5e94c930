/*
 * Shows one public account's messages as a paged table and handles what a row asks for.
 * CREATE_VIEWS builds the table with pull-down and load-more controls, both of which go through
 * cursor_. cursor_ picks the page offset and remembers which request is current. Each reply passes
 * through handleRequest, which decodes the escaped text and reads the envelope; a list page then
 * goes to pageArrived, which prepares the rows and reloads the table. Comment writing is routed to
 * comments_, which owns the input bar and the face panel. An accepted comment empties the input
 * and reloads from the first page.
 */
#include "public/PublicAccountInfoListBoard.h"

#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/ZoPhotoBrowser.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "public/PublicAccountInfoCell.h"
#include "public/PublicIntroBoard.h"
#include "public/PublicMsgRows.h"
#include "public/PublicReplyText.h"

using namespace platform;

namespace {

// The single reuse identifier for all rows. cellForRow casts what it dequeues to
// PublicAccountInfoCell, so a dequeued cell of another type is replaced by a new one.
constexpr const char* kAccountInfoCellIdentifier = "cell";

}  // namespace

PublicAccountInfoListBoard::PublicAccountInfoListBoard() = default;
PublicAccountInfoListBoard::~PublicAccountInfoListBoard() = default;

const ClassInfo& PublicAccountInfoListBoard::classInfo()
{
    // Built once, on the first call. It maps each signal source name to the handler that receives
    // its signals, on top of BaseBoard's table.
    static const ClassInfo info(
        "PublicAccountInfoListBoard", &BaseBoard::classInfo(),
        {
            handler("PublicAccountInfoListBoard", &PublicAccountInfoListBoard::handleUISignal_PublicAccountInfoListBoard),
            handler("ScreenBoard", &PublicAccountInfoListBoard::handleUISignal_ScreenBoard),
            handler("NaviBar", &PublicAccountInfoListBoard::handleUISignal_NaviBar),
            handler("SignalTextView", &PublicAccountInfoListBoard::handleUISignal_SignalTextView),
        });
    return info;
}

// handleUISignal_PublicAccountInfoListBoard compares against these names. FACE and SEND are also
// handed to comments_ when it is constructed.
std::string PublicAccountInfoListBoard::COMMENT_ALL() { return signalName("PublicAccountInfoListBoard", "COMMENT_ALL"); }
std::string PublicAccountInfoListBoard::COMMENT() { return signalName("PublicAccountInfoListBoard", "COMMENT"); }
std::string PublicAccountInfoListBoard::FACE() { return signalName("PublicAccountInfoListBoard", "FACE"); }
std::string PublicAccountInfoListBoard::SEND() { return signalName("PublicAccountInfoListBoard", "SEND"); }

// These three accessors only forward to comments_, which owns the bar, the text field and the face
// panel.
View* PublicAccountInfoListBoard::toolBar() const { return comments_.bar(); }
SignalTextView* PublicAccountInfoListBoard::field() const { return comments_.field(); }
FaceSelectView* PublicAccountInfoListBoard::faceChooseView() const { return comments_.facePanel(); }

void PublicAccountInfoListBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The keyboard observers are set before the bar can appear, so the bar follows every show and
    // hide. The title comes from dictInfo_, so setDictInfo must be called before the views are
    // created.
    if (signal.is(CREATE_VIEWS())) {
        observe(Keyboard::kWillShowNotification, [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
        observe(Keyboard::kWillHideNotification, [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
        showNaviBar();
        showBackBtn();
        setTitle(dictInfo_["publicOrgName"].toText());
        showBarButton(BarSide::Right, BarButton::image("navi_info"));
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        // The title is set again on each appearance, so a record replaced while another screen was
        // on top still shows its name.
        setTitle(dictInfo_["publicOrgName"].toText());
        showNavigationBar(true);
    }
}

void PublicAccountInfoListBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        // With no stack, a back tap does nothing.
        if (stack()) stack()->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        openIntroduction();
    }
}

void PublicAccountInfoListBoard::loadContent()
{
    // The table starts at the view's top and is 64 points shorter than the view.
    myTableView = make<TableView>(Rect{0, 0, view()->width(), view()->height() - 64});
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    myTableView->setTableFooterView(make<View>());
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    // The control callbacks capture `this` but use it only while the weak pointer still locks. A
    // pull or load that fires after the board is gone therefore does nothing.
    std::weak_ptr<Responder> weak = weak_from_this();
    auto loader = LoadMoreControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) moreData();
    });
    auto refresher = PullRefreshControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) refreshData();
    });
    cursor_.setLoaders(std::move(refresher), std::move(loader));
    // The first page is requested before the table joins the view. Its rows appear when the reply
    // reaches pageArrived and the table reloads.
    refreshData();
    view()->addSubview(myTableView);
}

// ---- paging ----

void PublicAccountInfoListBoard::refreshData() { loadDataWithPageOffset(0); }

// Only the sign of the step matters: any step above 0 takes the offset from cursor_.more(), and 0
// or less takes it from cursor_.refresh().
void PublicAccountInfoListBoard::moreData() { loadDataWithPageOffset(kPageSize); }

void PublicAccountInfoListBoard::loadDataWithPageOffset(int step)
{
    // For example, step 10 asks cursor_.more() and step 0 asks cursor_.refresh(). An empty
    // optional means cursor_ wants no request, and nothing is sent.
    const std::optional<int> offset = step > 0 ? cursor_.more() : cursor_.refresh();
    if (!offset) return;
    // asked() records the request, so pageArrived can later tell whether a reply belongs to the
    // page last asked for.
    cursor_.asked(ServerRequest::withSession(this, kListPath)
                      .field("pageSize", std::to_string(kPageSize))
                      .field("pageOffset", std::to_string(*offset))
                      .field("publicOrgId", dictInfo_["publicOrgId"])
                      .userId()
                      .send(kTagList));
}

// Rows are appended, never replaced; pageArrived empties the list first when the offset is 0. Each
// prepared row carries the "height" that heightForRow returns, for a content width of 270 and a
// base height of 35.
void PublicAccountInfoListBoard::getCellHeight(const Value& messages)
{
    for (size_t i = 0; i < messages.count(); ++i)
        arrayMsgList_.append(PublicMsgRows::prepare(messages.at(i), kContentWidth, kBaseHeight));
}

// ---- rows ----

int PublicAccountInfoListBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayMsgList_.count()); }

// Heights come from the rows prepared in advance, so nothing is measured while scrolling. The row
// index is assumed to be within numberOfRows.
std::optional<double> PublicAccountInfoListBoard::heightForRow(TableView&, IndexPath path)
{
    return arrayMsgList_.at(static_cast<size_t>(path.row))["height"].toDouble();
}

std::shared_ptr<TableViewCell> PublicAccountInfoListBoard::cellForRow(TableView& table, IndexPath path)
{
    // initSelf runs only for a new cell, so its subviews are built once. Board, record and load
    // are set on every call, so a reused cell shows the new row and none of its old one.
    auto cell = std::dynamic_pointer_cast<PublicAccountInfoCell>(table.dequeueReusableCell(kAccountInfoCellIdentifier));
    if (!cell) {
        cell = make<PublicAccountInfoCell>(CellStyle::Default, kAccountInfoCellIdentifier);
        cell->initSelf();
    }
    cell->setBoard(this);
    cell->setDictInfo(arrayMsgList_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

// A tap leaves no highlight. A row's actions arrive as signals instead.
void PublicAccountInfoListBoard::didSelectRow(TableView& table, IndexPath path) { table.deselectRow(path, true); }

void PublicAccountInfoListBoard::showFullImage(const Value& pics, ImageView& imgV, size_t index)
{
    ZoPhotoBrowser::showPictures(pics, imgV, index);
}

// ---- signals ----

void PublicAccountInfoListBoard::handleUISignal_PublicAccountInfoListBoard(UISignal& signal)
{
    // The signal's object is the message record the row shows.
    if (signal.is(COMMENT_ALL())) {
        PublicMsgComments::openAllComments(signal.object());
    } else if (signal.is(COMMENT())) {
        // Kept so that a later SEND comments on this message. A second COMMENT replaces it.
        dictSelPublicInfo_ = signal.object();
        showToolBar();
    } else if (signal.is(FACE())) {
        comments_.openFaces();
    } else if (signal.is(SEND())) {
        // The comment is sent against the message stored by the last COMMENT.
        comments_.send(this, dictSelPublicInfo_);
    }
}

// The introduction is entered with the info flag set, and the account's id is passed as text.
void PublicAccountInfoListBoard::openIntroduction()
{
    auto intro = make<PublicIntroBoard>();
    intro->setIsInfoEnter(true);
    intro->setStrPublicOrgId(dictInfo_["publicOrgId"].toText());
    if (stack()) stack()->push(intro, true);
}

// ---- the comment bar ----

// The bar lies on this screen's view, above the keyboard or the picker across the screen's
// bottom; the text stays until a comment is accepted, and scrolling leaves the bar where it is.
void PublicAccountInfoListBoard::showToolBar()
{
    // The bar uses the default placement.
    comments_.show(*view(), CommentInputBar::Placement{});
}

void PublicAccountInfoListBoard::keyboardWillChangeFrame(const Notice& notice)
{
    comments_.keyboardWillChangeFrame(notice);
}

void PublicAccountInfoListBoard::handleUISignal_SignalTextView(UISignal& signal)
{
    // The face panel is hidden as soon as the text view is about to become active.
    if (signal.is(SignalTextView::WILL_ACTIVE())) comments_.hideFaces();
}

void PublicAccountInfoListBoard::chooseFace(const std::string& token) { comments_.chooseFace(token); }

void PublicAccountInfoListBoard::delFace() { comments_.delFace(); }

// ---- replies ----

void PublicAccountInfoListBoard::transportFailed(const FormRequest& request)
{
    // The alert shows first, then cursor_ is told the request failed, so it can give that
    // request's page back.
    ReplyHandler::showNetworkAlert();
    cursor_.failed(request);
}

void PublicAccountInfoListBoard::handleRequest(FormRequest& request)
{
    // A request reported as neither failed nor succeeded is ignored and leaves cursor_ untouched.
    if (!request.failed() && !request.succeeded()) return;
    // cursor_ hears every finished request, failed or not, before any branch can return.
    cursor_.finished(request);
    if (request.failed()) {
        transportFailed(request);
        return;
    }
    // A reply whose escapes cannot be decoded counts as a failure for cursor_, without an alert.
    std::optional<std::string> text = PublicReplyText::decodedReply(request.responseText());
    if (!text) {
        cursor_.failed(request);
        return;
    }
    ReplyHandler::Reply reply = ReplyHandler::read(request, *text);
    switch (reply.outcome) {
    case ReplyHandler::Outcome::Success:
        // The tag tells a list page from a comment. A comment that succeeded empties the input,
        // shows a toast and reloads from offset 0.
        if (request.tag() == kTagList) {
            pageArrived(request, reply.envelope.result());
        } else if (request.tag() == PublicMsgComments::kTagComment) {
            comments_.emptyInput();
            ToastCenter::shared().showMessage("评论成功");
            refreshData();
        }
        break;
    case ReplyHandler::Outcome::NoData:
        // The message depends on the offset. At offset 0 the account has no messages yet; at any
        // later offset the list has simply ended.
        ToastCenter::shared().showMessage(cursor_.pageOffset() == 0 ? "暂没有公众号信息" : "没有更多查询结果");
        break;
    case ReplyHandler::Outcome::Failed: transportFailed(request); break;
    case ReplyHandler::Outcome::Pending: break;
    // Any other outcome hands the request back to cursor_ without an alert.
    default: cursor_.failed(request); break;
    }
}

void PublicAccountInfoListBoard::pageArrived(const FormRequest& request, const Value& result)
{
    // A reply to a request that is no longer current is dropped. For example, a load-more answered
    // after a pull-down neither empties nor extends the list. Offset 0 replaces the rows, and any
    // other offset appends to them.
    if (!cursor_.isCurrent(request)) return;
    if (cursor_.pageOffset() == 0) arrayMsgList_ = Value::array();
    getCellHeight(result);
    myTableView->reloadData();
}

