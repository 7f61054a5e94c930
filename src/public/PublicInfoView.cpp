/*
 * The feed pane for messages from all public accounts. loadContent builds the table and its
 * pull-down and load-more controls and sends the first request; cursor_ keeps the offset and which
 * request is current. handleRequest cleans or reuses the parsed reply and reads it. A list page
 * reaches showPage only if its request is still current. Row signals hand comment writing to
 * comments_, and a comment that succeeded reloads from the first page.
 */
#include "public/PublicInfoView.h"

#include "core/BlankText.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/NoticeCenter.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "public/PublicInfoCell.h"
#include "public/PublicMsgRows.h"
#include "public/PublicReplyText.h"

#include <algorithm>

using namespace platform;

namespace {

// The single reuse identifier for every row in this table.
constexpr const char* kInfoCellIdentifier = "cell";
constexpr const char* kNoMoreInfo = "没有更多查询结果";

// The body as the feed reads it: line breaks dropped (servers break lines inside values), then
// trimmed.
std::string cleanedBody(const std::string& body) { return BlankText::trimmed(PublicReplyText::withoutLineBreaks(body)); }

}  // namespace

// The keyboard observers are added here and removed in the destructor, so they live exactly as
// long as the pane.
PublicInfoView::PublicInfoView(Rect frame) : PublicPane(frame)
{
    NoticeCenter::shared().addObserver(this, Keyboard::kWillShowNotification,
                                       [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
    NoticeCenter::shared().addObserver(this, Keyboard::kWillHideNotification,
                                       [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
}

PublicInfoView::~PublicInfoView() { NoticeCenter::shared().removeObserver(this); }

const ClassInfo& PublicInfoView::classInfo()
{
    static const ClassInfo info("PublicInfoView", &PublicPane::classInfo(),
                                {
                                    handler("PublicInfoView", &PublicInfoView::handleUISignal_PublicInfoView),
                                    handler("SignalTextView", &PublicInfoView::handleUISignal_SignalTextView),
                                });
    return info;
}

std::string PublicInfoView::COMMENT() { return signalName("PublicInfoView", "COMMENT"); }
std::string PublicInfoView::COMMENT_ALL() { return signalName("PublicInfoView", "COMMENT_ALL"); }
std::string PublicInfoView::FACE() { return signalName("PublicInfoView", "FACE"); }
std::string PublicInfoView::SEND() { return signalName("PublicInfoView", "SEND"); }

// ---- the list ----

void PublicInfoView::loadContent()
{
    // The table fills the pane's own bounds.
    myTableView_ = make<TableView>(bounds());
    myTableView_->setSeparatorStyle(SeparatorStyle::None);
    myTableView_->setTableFooterView(make<View>());
    myTableView_->setDataSource(this);
    myTableView_->setDelegate(this);
    addSubview(myTableView_);
    // The controls capture `this`, but act only while the weak pointer still locks.
    std::weak_ptr<Responder> weak = weak_from_this();
    auto refresher = PullRefreshControl::attach(*myTableView_, [this, weak] {
        if (weak.lock()) refreshData();
    });
    auto loader = LoadMoreControl::attach(*myTableView_, [this, weak] {
        if (weak.lock()) moreData();
    });
    cursor_.setLoaders(std::move(refresher), std::move(loader));
    // The first page is requested as soon as the list exists.
    getPublicMsgList();
}

void PublicInfoView::refresh() { refreshData(); }

void PublicInfoView::refreshData()
{
    // A pull-down always sends a request, whatever refresh() returns. moreData, by contrast, sends
    // only when cursor_.more() gives an offset.
    cursor_.refresh();
    getPublicMsgList();
}

void PublicInfoView::moreData()
{
    if (cursor_.more()) getPublicMsgList();
}

void PublicInfoView::getPublicMsgList()
{
    // The offset is read from cursor_ after refresh() or more() has moved it. No account id is
    // sent, so the page covers every account.
    cursor_.asked(ServerRequest::signedIn(this, kListPath)
                      .field("pageOffset", std::to_string(cursor_.pageOffset()))
                      .field("pageSize", std::to_string(kPageSize))
                      .send(kTagList));
}

// Rows are appended, each prepared for a width of 270 and a base height of 35 and carrying its
// "height". showPage empties the list first on offset 0.
void PublicInfoView::getCellHeight(const Value& messages)
{
    for (size_t i = 0; i < messages.count(); ++i)
        arrayPublicMsg_.append(PublicMsgRows::prepare(messages.at(i), kContentWidth, kBaseHeight));
}

int PublicInfoView::numberOfRows(TableView&, int) { return static_cast<int>(arrayPublicMsg_.count()); }

// The height was computed when the row was prepared, so scrolling measures nothing.
std::optional<double> PublicInfoView::heightForRow(TableView&, IndexPath path)
{
    return arrayPublicMsg_.at(static_cast<size_t>(path.row))["height"].toDouble();
}

std::shared_ptr<TableViewCell> PublicInfoView::cellForRow(TableView& table, IndexPath path)
{
    // initSelf runs only for a new cell. A reused cell gets the new record, board and load on
    // every call.
    auto cell = std::dynamic_pointer_cast<PublicInfoCell>(table.dequeueReusableCell(kInfoCellIdentifier));
    if (!cell) {
        cell = make<PublicInfoCell>(CellStyle::Default, kInfoCellIdentifier);
        cell->initSelf();
    }
    // Rows never highlight, and this table has no selection handler.
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->setDictInfo(arrayPublicMsg_.at(static_cast<size_t>(path.row)));
    // The board comes from publicBoard(). showPane sets it after loadContent, so it is in place
    // before the first reply reloads the rows.
    cell->setBoard(publicBoard());
    cell->load();
    return cell;
}

// ---- a row's actions ----

void PublicInfoView::handleUISignal_PublicInfoView(UISignal& signal)
{
    // The signal's object is the row's message. It is kept for the SEND that follows.
    if (signal.is(COMMENT())) {
        dictSelPublicInfo_ = signal.object();
        showToolBar();
    } else if (signal.is(COMMENT_ALL())) {
        PublicMsgComments::openAllComments(signal.object());
    } else if (signal.is(FACE())) {
        comments_.openFaces();
    } else if (signal.is(SEND())) {
        comments_.send(this, dictSelPublicInfo_);
    }
}

// ---- replies ----

void PublicInfoView::handleRequest(FormRequest& request)
{
    // A request in neither state is ignored. Otherwise cursor_ is told it finished before any
    // branch can return.
    if (!request.failed() && !request.succeeded()) return;
    cursor_.finished(request);
    // A large reply was read as JSON off the loop; a body that reads as JSON holds line breaks only
    // between its values, so without them it reads the same and is not read again here.
    const Value* parsed = request.parsedResponse();
    // The parsed body is reused only when it is a dictionary. Any other parse falls back to the
    // cleaned text.
    const bool readOffLoop = parsed && parsed->isDict();
    std::string text;
    if (request.succeeded() && !readOffLoop) {
        text = cleanedBody(request.responseText());
        // An empty cleaned body ends here without a toast, after cursor_ has already been told the
        // request finished.
        if (text.empty()) return;
    }
    // A failed request also reaches read, with empty text, so its outcome can raise the alert
    // below.
    ReplyHandler::Reply reply = readOffLoop ? ReplyHandler::read(request) : ReplyHandler::read(request, text);
    switch (reply.outcome) {
    case ReplyHandler::Outcome::Success:
        if (request.tag() == kTagList) {
            pageArrived(request, reply.envelope.result());
        } else if (request.tag() == kTagComment) {
            ToastCenter::shared().showMessage("评论成功");
            refreshData();
        }
        break;
    // The same "no more results" toast shows whatever the page offset.
    case ReplyHandler::Outcome::NoData: ToastCenter::shared().showMessage(kNoMoreInfo); break;
    // An alert first, then the page is handed back to cursor_.
    case ReplyHandler::Outcome::Failed:
        ReplyHandler::showNetworkAlert();
        pageFailed(request);
        break;
    case ReplyHandler::Outcome::Pending: break;
    // Any other outcome gives the page back without an alert.
    default: pageFailed(request); break;
    }
}

// Only the page last asked for counts: a page left behind (a bottom load answered after a
// pull-down, the earlier of two first pages) must not empty or extend the list.
void PublicInfoView::pageArrived(const FormRequest& request, const Value& result)
{
    if (cursor_.isCurrent(request)) showPage(result);
}

void PublicInfoView::showPage(const Value& messages)
{
    // Offset 0 replaces the rows, and any later offset appends.
    if (cursor_.pageOffset() == 0) arrayPublicMsg_ = Value::array();
    getCellHeight(messages);
    myTableView_->reloadData();
}

// A bottom load that failed gives its page back, so the next one asks for it again.
void PublicInfoView::pageFailed(const FormRequest& request) { cursor_.failed(request); }
