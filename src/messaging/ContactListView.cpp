/*
 * Shows a contact list under a header with a search field. loadContent builds the table and its
 * header, then sends the list request. Replies pass through ReplyHandler with no failure tip and
 * go to replySucceeded along with the subject tracked for them. Scrolling takes focus from the
 * search field, and search opens a SearchUserBoard for the typed key, for teachers or not.
 */
#include "messaging/ContactListView.h"

#include "core/BlankText.h"
#include "core/ReplyHandler.h"
#include "core/Navigation.h"
#include "messaging/ContactCell.h"
#include "messaging/ContactSearchField.h"
#include "messaging/SearchUserBoard.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"

using namespace platform;

const ClassInfo& ContactListView::classInfo()
{
    static const ClassInfo info("ContactListView", &View::classInfo());
    return info;
}

void ContactListView::loadContent()
{
    setBackgroundColor(Color::rgb(242, 242, 242));
    table_ = make<TableView>(bounds());
    table_->setBackgroundColor(Color::clear());
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->setTableHeaderView(buildHeader());
    addSubview(table_);
    sendListRequest();
}

void ContactListView::hideKeyboard()
{
    // search_ exists only after makeSearchField, so the check covers a header without one.
    if (search_) search_->resignFirstResponder();
}

void ContactListView::scrollViewDidScroll(ScrollView&) { hideKeyboard(); }

std::optional<double> ContactListView::heightForRow(TableView&, IndexPath) { return ContactCell::kRowHeight; }

std::shared_ptr<SignalTextField> ContactListView::makeSearchField(Rect frame, bool searchTeacher, const std::string& signal)
{
    // The field is kept so search and hideKeyboard can read it and take its focus.
    search_ = ContactSearchField::make(frame, ContactSearchField::placeholder(searchTeacher), signal);
    return search_;
}

void ContactListView::search(bool searchTeacher)
{
    const std::string text = search_->text();
    // Blank text shows a tip and opens nothing.
    if (BlankText::isBlank(text)) {
        ToastCenter::shared().showMessage("请输入搜索关键字");
        return;
    }
    auto results = make<SearchUserBoard>();
    results->setIsSearchTeacher(searchTeacher);
    results->setStrKey(text);
    Navigation::push(results, true);
    // The keyboard goes after the push, once the results screen is on its way.
    hideKeyboard();
}

void ContactListView::handleRequest(FormRequest& request)
{
    ReplyHandler::Rules rules;
    // Failures stay silent here, where the comments screen shows the server's message.
    rules.failureTip = ReplyHandler::Rules::FailureTip::None;
    ReplyHandler::Reply reply = ReplyHandler::handle(request, rules);
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // Taken before the success check, so failed requests do not stay tracked.
    Value subject = pending_.take(request);
    if (reply.succeeded()) replySucceeded(reply.tag, reply.envelope.result(), subject);
}
