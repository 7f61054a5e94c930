/*
 * A pane listing the school's public accounts. loadContent builds the table with pull-to-refresh
 * and asks for the list, and the reply replaces arrayPublic_ and reloads the table. Cell buttons
 * send ATTENTION, CANCEL or PUBLISH. A follow or unfollow is sent while pressed_ keeps the record
 * for its request, and a successful reply patches the matching rows. Publishing and row taps push
 * their screens on the main stack.
 */
#include "public/SchoolPublicView.h"

#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/UISignal.h"
#include "public/PublicIntroBoard.h"
#include "public/PublicReplyText.h"
#include "public/PublishBoard.h"
#include "public/SchoolPublicCell.h"

using namespace platform;

namespace {

constexpr const char* kSchoolPublicCellIdentifier = "cell";

void pushOnMainStack(const std::shared_ptr<ViewController>& screen)
{
    Navigation::pushOnMain(screen, true);
}

}  // namespace

const ClassInfo& SchoolPublicView::classInfo()
{
    static const ClassInfo info("SchoolPublicView", &PublicPane::classInfo(),
                                {handler("SchoolPublicView", &SchoolPublicView::handleUISignal_SchoolPublicView)});
    return info;
}

std::string SchoolPublicView::ATTENTION() { return signalName("SchoolPublicView", "ATTENTION"); }
std::string SchoolPublicView::CANCEL() { return signalName("SchoolPublicView", "CANCEL"); }
std::string SchoolPublicView::PUBLISH() { return signalName("SchoolPublicView", "PUBLISH"); }

void SchoolPublicView::loadContent()
{
    myTableView_ = make<TableView>(bounds());
    myTableView_->setTableFooterView(make<View>());
    myTableView_->setDataSource(this);
    myTableView_->setDelegate(this);
    std::weak_ptr<Responder> weak = weak_from_this();
    // The weak reference makes a pull do nothing once the pane is gone. The raw this is used only
    // after the lock succeeds.
    refresher_ = PullRefreshControl::attach(*myTableView_, [this, weak] {
        if (weak.lock()) getPublicOrgList();
    });
    addSubview(myTableView_);
    // The first list is requested straight away.
    getPublicOrgList();
}

void SchoolPublicView::refresh() { getPublicOrgList(); }

void SchoolPublicView::getPublicOrgList() { ServerRequest::signedIn(this, kListPath).send(kTagList); }

// ---- rows ----

int SchoolPublicView::numberOfRows(TableView&, int) { return static_cast<int>(arrayPublic_.count()); }

std::optional<double> SchoolPublicView::heightForRow(TableView&, IndexPath) { return kRowHeight; }

std::shared_ptr<TableViewCell> SchoolPublicView::cellForRow(TableView& table, IndexPath path)
{
    // Cells are reused by identifier. A new cell needs initSelf before load can fill it.
    auto cell = std::dynamic_pointer_cast<SchoolPublicCell>(table.dequeueReusableCell(kSchoolPublicCellIdentifier));
    if (!cell) {
        cell = make<SchoolPublicCell>(CellStyle::Default, kSchoolPublicCellIdentifier);
        cell->initSelf();
    }
    cell->setDictPublic(arrayPublic_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

void SchoolPublicView::didSelectRow(TableView& table, IndexPath path)
{
    // The row is deselected with animation, then the account's introduction opens with that row's
    // record.
    table.deselectRow(path, true);
    auto intro = make<PublicIntroBoard>();
    intro->setDictInfo(arrayPublic_.at(static_cast<size_t>(path.row)));
    pushOnMainStack(intro);
}

// ---- the buttons ----

void SchoolPublicView::handleUISignal_SchoolPublicView(UISignal& signal)
{
    if (signal.is(ATTENTION())) {
        // Follow sends "1" and unfollow sends "2". The tag tells handleRequest which kind of reply
        // it is reading.
        sendFans(signal.object(), "1", kTagFollow);
    } else if (signal.is(CANCEL())) {
        sendFans(signal.object(), "2", kTagUnfollow);
    } else if (signal.is(PUBLISH())) {
        auto publish = make<PublishBoard>();
        publish->setDictPublic(signal.object());
        pushOnMainStack(publish);
    }
}

void SchoolPublicView::sendFans(const Value& record, const char* fansType, int tag)
{
    // A press for a record alike is ignored while an earlier request for it is still underway.
    if (pressed_.underwayFor(record)) return;
    auto request = ServerRequest::signedIn(this, kFansPath)
                       .field("fansType", fansType)
                       .field("publicOrgId", record["id"])
                       .send(tag);
    // A deep copy is kept, so the record compared at patch time is the one as it was pressed.
    pressed_.track(request, tag, record.deepCopy());
}

void SchoolPublicView::patchRows(const Value& record, const char* status)
{
    Value rows = Value::array();
    for (size_t i = 0; i < arrayPublic_.count(); ++i) {
        Value row = arrayPublic_.at(i);
        // Only rows equal to the pressed record change, so a row reloaded with different values
        // since the press is left as it is. The stored state is "1" for follow and "0" for
        // unfollow.
        if (row == record) {
            // The row is copied before setting, so the shared value is not altered in place.
            row = row.deepCopy();
            row.set("inPublicOrgStatus", status);
        }
        rows.append(row);
    }
    arrayPublic_ = rows;
    myTableView_->reloadData();
}

// ---- replies ----

// Refusals and bodies that cannot be read pass in silence; only the transport is reported.
void SchoolPublicView::handleRequest(FormRequest& request)
{
    // Only finished requests are handled.
    if (!request.failed() && !request.succeeded()) return;
    // Any finished request stops the pull animation, follow and unfollow replies included.
    if (refresher_) refresher_->stopAnimating();
    // The record is taken out on every finish, so a failed press does not block the next one.
    const Value record = pressed_.take(request);
    if (request.failed()) {
        ReplyHandler::showNetworkAlert();
        return;
    }
    const std::string text = PublicReplyText::withoutLineBreaks(request.responseText());
    if (text.empty()) return;
    ReplyHandler::Reply reply = ReplyHandler::read(request, text);
    if (!reply.succeeded()) return;
    if (request.tag() == kTagList) {
        // A result that is not an array empties the list.
        arrayPublic_ = reply.envelope.result().isArray() ? reply.envelope.result() : Value::array();
        myTableView_->reloadData();
    } else if (request.tag() == kTagFollow) {
        patchRows(record, "1");
    } else if (request.tag() == kTagUnfollow) {
        patchRows(record, "0");
    }
}
