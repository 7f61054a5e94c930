/*
 * Shows the message store's conversation rows in a table and acts on them. loadContent builds the
 * table once and subscribes to "badge"; loadMessage re-reads the store and reloads. A tap pushes
 * either a chat or a user page, and a delete removes the row from both stores and from the table.
 * arrayMessage_ alone supplies the row count and content, so it must stay in step with the table.
 */
#include "messaging/MessageView.h"

#include "messaging/ChatBoard.h"
#include "messaging/ChatDB.h"
#include "core/Navigation.h"
#include "messaging/MessageCell.h"
#include "core/MessageDB.h"
#include "campus/StudentHomePageBoard.h"
#include "platform/base/NoticeCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

constexpr const char* kMessageCellIdentifier = "cell1";
const Color kMessageBackground = Color::rgb(242, 242, 242);

}  // namespace

MessageView::MessageView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

// Drops the "badge" subscription, whose closure captures this view.
MessageView::~MessageView() { NoticeCenter::shared().removeObserver(this); }

const ClassInfo& MessageView::classInfo()
{
    static const ClassInfo info("MessageView", &View::classInfo());
    return info;
}

void MessageView::loadContent()
{
    // The table is made only once; a later call keeps the existing one.
    if (!table_) {
        setBackgroundColor(kMessageBackground);
        table_ = make<TableView>(bounds());
        table_->setBackgroundColor(Color::clear());
        table_->setDataSource(this);
        table_->setDelegate(this);
        table_->setTableFooterView(make<View>(Rect{}));
        addSubview(table_);
    }
    // Each "badge" post re-reads the store.
    NoticeCenter::shared().addObserver(this, "badge", [this](const Notice&) { loadMessage(); });
    loadMessage();
}

void MessageView::loadMessage()
{
    // Passes the cell's character limit, so a long last message is read no further than a row
    // shows.
    arrayMessage_ = MessageDB::sharedInstance()->queryFriendMessage(MessageCell::kTextShown);
    if (table_) table_->reloadData();
}

int MessageView::numberOfRows(TableView&, int) { return static_cast<int>(arrayMessage_.count()); }

std::shared_ptr<TableViewCell> MessageView::cellForRow(TableView& table, IndexPath path)
{
    // Reuses a queued cell; a new one gets its subviews from initSelf before its first load.
    auto cell = std::dynamic_pointer_cast<MessageCell>(table.dequeueReusableCell(kMessageCellIdentifier));
    if (!cell) {
        cell = make<MessageCell>(CellStyle::Default, kMessageCellIdentifier);
        cell->initSelf();
    }
    // The background views are replaced on every use, including for reused cells.
    cell->setBackgroundColor(Color::clear());
    auto background = make<View>(Rect{});
    background->setBackgroundColor(kMessageBackground);
    cell->setBackgroundView(background);
    // Stretchable with caps of 6 and 1, so the picture scales to the row's size.
    cell->setSelectedBackgroundView(make<ImageView>(Image::named("frend_cell_selected")->stretchable(6, 1)));
    cell->setDictMessage(arrayMessage_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

void MessageView::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    Value row = arrayMessage_.at(static_cast<size_t>(path.row));
    // Message types 2 and -2 open the sender's page as type 2; every other type opens a chat.
    long long kind = row["msgType"].toInt();
    if (kind == 2 || kind == -2) {
        auto page = make<StudentHomePageBoard>();
        page->setType(2);
        page->setDictMessage(row);
        Navigation::push(page, true);
        return;
    }
    auto chat = make<ChatBoard>();
    // The chat is given only the friend's id and nickname, both taken from the row.
    chat->setDictFriend(Value::dict({{"id", row["friendId"]}, {"nickName", row["friendName"]}}));
    Navigation::push(chat, true);
}

// The tab badge keeps its count until the next "badge": nothing is posted here.
void MessageView::commitDeleteRow(TableView& table, IndexPath path)
{
    // Both stores, then the array, then the table: the row count after the delete comes from
    // numberOfRows, so the array must already be one shorter.
    size_t index = static_cast<size_t>(path.row);
    Value row = arrayMessage_.at(index);
    MessageDB::sharedInstance()->deleteFriendMessage(row);
    ChatDB::sharedInstance()->deleteFriendMessage(row);
    arrayMessage_.removeAt(index);
    table.deleteRows({path}, true);
}
