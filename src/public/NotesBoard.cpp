/*
 * Shows the notices as a paged table. createViews asks for the first page and hooks up
 * pull-refresh and load-more controls that go through the PageCursor. handleRequest stops the
 * loader for each kTagList reply, and only the reply to the current page reaches showPage, which
 * appends rows or, at offset 0, replaces them. Short notices get their row height at once. A long
 * one gets a screen-limited height first, then a full measure on a shared serial queue, posted
 * back to the main run loop and dropped if the board is gone or heightsAsked_ has moved on. A tap
 * raises the row's visit count and pushes the notice's page.
 */
#include "public/NotesBoard.h"

#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "public/NotesCell.h"
#include "public/NotesDetailBoard.h"

#include <string>
#include <utility>

using namespace platform;

namespace {

// The same identifier is used to dequeue and to build cells, so built NotesCells are reused.
constexpr const char* kNotesBoardCellIdentifier = "cell";
constexpr const char* kNoMore = "没有更多查询结果";
// The status and navigation bars above the list, the tab bar below it.
constexpr double kNotesBarsHeight = 64 + 50;

// Notices' rows measured whole off the run loop, one at a time, for the program's life: a
// megabyte of title takes pango about a second.
SerialQueue& heightsQueue()
{
    // The queue is heap-allocated and never deleted, so no static destructor runs on it at exit
    // while queued work may still use it.
    static auto* queue = new SerialQueue;
    return *queue;
}

}  // namespace

const ClassInfo& NotesBoard::classInfo()
{
    static const ClassInfo info("NotesBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &NotesBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void NotesBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("通知");
        createViews();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(false);
        // A notice opened since shows its raised visit count.
        if (myTableView) myTableView->reloadData();
    } else if (signal.is(WILL_DISAPPEAR())) {
        removePopup();
    }
}

void NotesBoard::createViews()
{
    // Full screen width, with height reduced by the 114 points of the bars.
    myTableView = make<TableView>(Rect{0, 0, MainScreen::width(), MainScreen::height() - kNotesBarsHeight});
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    myTableView->setBackgroundColor(Color::clear());
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    myTableView->setTableFooterView(make<View>());
    view()->addSubview(myTableView);
    // The first page is asked for before the loaders exist, so there is nothing to stop for it
    // until setLoaders runs.
    getNoteList();
    // The callbacks hold this plus a weak pointer. Once the board is destroyed the lock fails, and
    // a late refresh or load-more does nothing.
    std::weak_ptr<Responder> weak = weak_from_this();
    auto refresher = PullRefreshControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) refresh();
    });
    auto loader = LoadMoreControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) more();
    });
    // The cursor keeps both controls so that finished(request) can stop whichever one the reply
    // answers.
    paging_.setLoaders(std::move(refresher), std::move(loader));
}

// ---- paging ----

void NotesBoard::refresh()
{
    // The cursor is updated first, so the request built next carries the cursor's state after the
    // refresh.
    paging_.refresh();
    getNoteList();
}

void NotesBoard::more()
{
    // No request is made when the cursor declines another page.
    if (paging_.more()) getNoteList();
}

void NotesBoard::getNoteList()
{
    // The offset and size are read from the cursor when the request is built.
    auto request = ServerRequest::signedIn(this, kListPath)
                       .field("pageOffset", std::to_string(paging_.pageOffset()))
                       .field("pageSize", std::to_string(paging_.pageSize()))
                       .send(kTagList);
    // The cursor records this request, which isCurrent, finished and failed later compare replies
    // against.
    paging_.asked(request);
}

void NotesBoard::getCellHeight()
{
    // The count is raised before any row is measured, which invalidates every off-loop measure
    // started earlier. For example, a long row queued with asked = 1 is measured again after the
    // next page with asked = 2, and the asked = 1 result is dropped.
    ++*heightsAsked_;
    for (size_t i = 0; i < arrayNotes_.count(); ++i) {
        const Value& note = arrayNotes_.at(i);
        std::string title = note["title"].toText(), description = note["description"].toText();
        // Notices whose title and description total at most 4096 bytes are measured here. For
        // example, 3000 + 1000 is measured at once, while 3000 + 2000 is queued.
        if (NotesCell::measuresAtOnce(title, description)) {
            NotesCell::writeHeight(note, NotesCell::rowHeight(title, description));
            continue;
        }
        // A provisional height is written first, so heightForRow has a value for the row
        // immediately.
        NotesCell::writeHeight(note, NotesCell::firstRowHeight(title, description));
        measureOffTheLoop(i, std::move(title), std::move(description));
    }
}

void NotesBoard::measureOffTheLoop(size_t row, std::string title, std::string description)
{
    // The texts are moved into one shared const pair, so the two lambdas copy only a pointer.
    auto texts = std::make_shared<const std::pair<std::string, std::string>>(std::move(title), std::move(description));
    std::weak_ptr<Responder> weak = weak_from_this();
    // Holding the counter by shared_ptr lets the worker read it even after the board is destroyed.
    std::shared_ptr<std::atomic<unsigned>> current = heightsAsked_;
    const unsigned asked = *current;
    // Counted when queued and uncounted in measured, whether or not the result is used.
    ++heightsMeasuring_;
    heightsQueue().async([this, weak, current, asked, row, texts] {
        // A row of a screen gone, or of rows measured again since, is not measured.
        const bool wanted = !weak.expired() && *current == asked;
        // The 0 sent for an unwanted row is never written: either the lock fails and the post does
        // nothing, or the count has moved and measured returns early.
        const double height = wanted ? NotesCell::rowHeight(texts->first, texts->second) : 0;
        // The result is posted to the main run loop, so arrayNotes_ and the table are only touched
        // there.
        RunLoop::main().post([this, weak, asked, row, height] {
            if (auto alive = weak.lock()) measured(asked, row, height);
        });
    });
}

void NotesBoard::measured(unsigned asked, size_t row, double height)
{
    --heightsMeasuring_;
    // The result is dropped if it is from an older round of measuring or if its row no longer
    // exists.
    if (asked != *heightsAsked_ || row >= arrayNotes_.count()) return;
    NotesCell::writeHeight(arrayNotes_.at(row), height);
    // Reloading lets the row take its full measured height.
    if (myTableView) myTableView->reloadData();
}

void NotesBoard::showPage(const Value& notes)
{
    // Offset 0 marks the first page, which replaces the list instead of being added to it.
    if (paging_.pageOffset() == 0) arrayNotes_ = Value::array();
    for (size_t i = 0; i < notes.count(); ++i) arrayNotes_.append(notes.at(i));
    // Heights are computed again for every row, old ones included, which is why getCellHeight
    // raises the generation.
    getCellHeight();
    myTableView->reloadData();
    // An empty page still reloads the table and then says there is nothing more.
    if (notes.count() == 0) ToastCenter::shared().showMessage(kNoMore);
}

// ---- the list ----

int NotesBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayNotes_.count()); }

std::optional<double> NotesBoard::heightForRow(TableView&, IndexPath path)
{
    // Reads the "height" text that getCellHeight or measured wrote for every row.
    return arrayNotes_.at(static_cast<size_t>(path.row))["height"].toDouble();
}

std::shared_ptr<TableViewCell> NotesBoard::cellForRow(TableView& table, IndexPath path)
{
    // A dequeued cell that is not a NotesCell casts to null, and a new one is built.
    auto cell = std::dynamic_pointer_cast<NotesCell>(table.dequeueReusableCell(kNotesBoardCellIdentifier));
    if (!cell) {
        cell = make<NotesCell>(CellStyle::Default, kNotesBoardCellIdentifier);
        // Only new cells build their subviews. load skips a cell that initSelf has not built.
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setDictNote(arrayNotes_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

// The count is raised here only; the list shows it when it comes back into view.
void NotesBoard::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    Value note = arrayNotes_.at(static_cast<size_t>(path.row));
    // The count is kept as text one above its integer value, so "41" becomes "42".
    note.set("visitCount", std::to_string(note["visitCount"].toInt32() + 1));
    auto detail = make<NotesDetailBoard>();
    // The detail page is given the notice's id, which it uses in its address.
    detail->setStrId(note["id"].toText());
    Navigation::pushOnMain(detail, true);
}

// ---- replies ----

void NotesBoard::stoping(const FormRequest& request) { paging_.finished(request); }

// Only the reply to the page last asked for changes the list; "no more" is said for every page
// that finds nothing, a late one too. A page request that failed or was refused gives its page
// back, so the next load asks for it again.
void NotesBoard::handleRequest(FormRequest& request)
{
    if (request.tag() == kTagList) {
        ReplyHandler::Reply reply = ReplyHandler::read(request);
        // A pending reply stops no loader and shows nothing.
        if (reply.outcome != ReplyHandler::Outcome::Pending) stoping(request);
        switch (reply.outcome) {
        case ReplyHandler::Outcome::Pending: break;
        case ReplyHandler::Outcome::Success:
            // A reply for a page other than the current one does not touch the list.
            if (paging_.isCurrent(request))
                showPage(reply.envelope.result());
            else if (reply.envelope.result().count() == 0)
                ToastCenter::shared().showMessage(kNoMore);
            break;
        case ReplyHandler::Outcome::NoData: ToastCenter::shared().showMessage(kNoMore); break;
        case ReplyHandler::Outcome::Failed:
            ReplyHandler::showNetworkAlert();
            // A failed request alerts and hands its page back to the cursor.
            paging_.failed(request);
            break;
        // Every other outcome hands the page back silently.
        default: paging_.failed(request); break;
        }
    }
}
