// The chat screen: lifecycle and registration with the poller, the list, the input bar with its
// emoji panel and the keyboard.
#include "messaging/ChatBoard.h"

#include "core/BaseButton.h"
#include "core/ZoPhotoBrowser.h"
#include "messaging/ChatCell.h"
#include "messaging/ChatDB.h"
#include "messaging/ChatRowHeights.h"
#include "core/FaceSelectView.h"
#include "core/MessageDB.h"
#include "messaging/MessageRequest.h"
#include "core/ViewBorder.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/Animation.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PhotoItem.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UISignal.h"

#include <algorithm>

using namespace platform;

namespace {

// All rows are ChatCells and share this one reuse identifier.
constexpr const char* kChatCellIdentifier = "cell";
// The duration given to Animation::run when the input bar follows the keyboard.
constexpr double kKeyboardFollow = 0.1;
// The Send title colour while the text is empty; refreshSendButton switches it to black once there
// is text.
const Color kSendDisabled = Color::rgb(194, 194, 194);

}  // namespace

// The handler table routes signals of the "ChatBoard" and "ScreenBoard" classes to the two
// handlers below, and the info is chained to BaseBoard's class info.
const ClassInfo& ChatBoard::classInfo()
{
    static const ClassInfo info("ChatBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ChatBoard", &ChatBoard::handleUISignal_ChatBoard),
                                    handler("ScreenBoard", &ChatBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

// Each name joins the class "ChatBoard" with the signal's own name; the input bar's buttons send
// these names, and handleUISignal_ChatBoard compares against them.
std::string ChatBoard::FACE() { return signalName("ChatBoard", "FACE"); }
std::string ChatBoard::PHOTO() { return signalName("ChatBoard", "PHOTO"); }
std::string ChatBoard::CAMERA() { return signalName("ChatBoard", "CAMERA"); }
std::string ChatBoard::LOCAL() { return signalName("ChatBoard", "LOCAL"); }
std::string ChatBoard::SEND() { return signalName("ChatBoard", "SEND"); }
std::string ChatBoard::PHOTO_FULL() { return signalName("ChatBoard", "PHOTO_FULL"); }

Button* ChatBoard::btnSend() const { return btnSend_.get(); }

void ChatBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The keyboard observers are registered once, at view creation. Showing and hiding both go to
    // the same method, which works only from the keyboard's end frame.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        loadContent();
        showBackBtn();
        setTitle(dictFriend_["nickName"].toText());
        observe(Keyboard::kWillShowNotification, [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
        observe(Keyboard::kWillHideNotification, [this](const Notice& notice) { keyboardWillChangeFrame(notice); });
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        layoutForAppearance();
        // Registered on every appearance, not only the first: after the picture picker the
        // partner's messages still arrive in the open chat, read.
        register_();
        clearUnreadCount();
        // The poller's model flag is true while the chat is on screen and goes back to false in
        // DID_DISAPPEAR.
        MessageRequest::sharedInstance()->setModel(true);
    } else if (signal.is(DID_DISAPPEAR())) {
        MessageRequest::sharedInstance()->setModel(false);
        unregister();
    } else if (signal.is(DELETE_VIEWS())) {
        // Unregisters again in case the views go away without a DID_DISAPPEAR; unregister does
        // nothing when this board is not the registered one.
        unregister();
    }
}

void ChatBoard::handleUISignal_ChatBoard(UISignal& signal)
{
    if (signal.is(FACE()))
        openFaces();
    else if (signal.is(SEND()))
        send();
    else if (signal.is(PHOTO()))
        choosePhoto();
    else if (signal.is(CAMERA()))
        presentPicker(ImagePicker::Source::Camera);
    else if (signal.is(LOCAL()))
        presentPicker(ImagePicker::Source::PhotoLibrary);
    else if (signal.is(PHOTO_FULL()))
        showFullPicture(signal);
}

void ChatBoard::register_()
{
    // shared_from_this requires the board to be owned by a shared_ptr; the poller is given a
    // shared pointer to this board.
    auto self = std::dynamic_pointer_cast<ChatBoard>(shared_from_this());
    MessageRequest::sharedInstance()->setChatBoard(self);
}

void ChatBoard::unregister()
{
    const auto& poller = MessageRequest::sharedInstance();
    // Clears the poller's board only if it is this one, so a chat registered later keeps its
    // registration. The cast to ChatRegistration* makes the pointer comparison use the same base
    // subobject the poller stores.
    if (poller->chatBoard().get() == static_cast<ChatRegistration*>(this)) poller->setChatBoard(nullptr);
}

void ChatBoard::clearUnreadCount()
{
    MessageDB::sharedInstance()->updateFriendCountClear(dictFriend_["id"]);
    // The "badge" notice lets observers of unread counts refresh after this friend's count is
    // cleared in the store.
    NoticeCenter::shared().post("badge");
}

// ---- layout ----

void ChatBoard::loadContent()
{
    myTableView = make<TableView>(Rect{});
    myTableView->setBackgroundColor(Color::clear());
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    myTableView->setAllowsSelection(false);
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    // A tap on the list only gives up the keyboard; the emoji panel stays.
    myTableView->addTapGesture([this](View&) {
        if (textView_) textView_->resignFirstResponder();
    });
    view()->addSubview(myTableView);
    buildInputBar();
    layoutForAppearance();
    // loadCache runs last, once the list exists, because it reloads the list and scrolls it.
    loadCache();
}

void ChatBoard::buildInputBar()
{
    // The bar uses fixed horizontal slots: face 0–40, text 40–223, photo 223–261, and Send from
    // 261 to the right edge. On a view 320 points wide, Send gets 59 points.
    double W = view()->width();
    imgToolBar_ = make<View>(Rect{0, 0, W, kBarHeight});
    imgToolBar_->setBackgroundColor(view()->backgroundColor());
    ViewBorder::addBoard(*imgToolBar_, ViewBorder::Top, 0.5, Color::rgb(171, 176, 180));
    btnFace_ = BaseButton::initBaseBtn(Image::named("chat_face_btn"), nullptr);
    btnFace_->setFrame({0, 0, 40, kBarHeight});
    btnFace_->setSignal(FACE());
    imgToolBar_->addSubview(btnFace_);
    textView_ = make<AutoGrowTextView>(Rect{40, 10, 183, 30});
    textView_->setBackgroundColor(Color::white());
    textView_->setFont(Font::system(15));
    textView_->setMinNumberOfLines(1);
    textView_->setMaxNumberOfLines(6);
    textView_->setReturnKeyType(ReturnKeyType::Send);
    textView_->setDelegate(this);
    imgToolBar_->addSubview(textView_);
    btnPhoto_ = BaseButton::initBaseBtn(Image::named("chat_choose_img"), nullptr);
    btnPhoto_->setFrame({223, 0, 38, kBarHeight});
    btnPhoto_->setSignal(PHOTO());
    imgToolBar_->addSubview(btnPhoto_);
    btnSend_ = BaseButton::initBaseBtn(nullptr, nullptr, "发送", kSendDisabled, Font::system(15));
    btnSend_->setFrame({261, 0, W - 261, kBarHeight});
    btnSend_->setSignal(SEND());
    imgToolBar_->addSubview(btnSend_);
    // The text starts empty, so Send begins disabled and grey.
    refreshSendButton();
    view()->addSubview(imgToolBar_);
}

void ChatBoard::layoutForAppearance()
{
    double W = MainScreen::width(), H = MainScreen::height();
    view()->setFrame({0, 0, W, H - kBarsAbove});
    // The list fills the view above the bar, whose top lies at H − kBarsAbove − kBarHeight. This
    // resets any position the keyboard or the emoji panel gave the bar.
    myTableView->setFrame({0, 0, W, H - kBarsAbove - kBarHeight});
    imgToolBar_->setFrame({0, H - kBarsAbove - kBarHeight, W, kBarHeight});
}

void ChatBoard::refreshSendButton()
{
    bool hasText = !textView_->text().empty();
    btnSend_->setEnabled(hasText);
    btnSend_->setTitleColor(hasText ? Color::black() : kSendDisabled);
}

void ChatBoard::growingTextViewDidChange(AutoGrowTextView&) { refreshSendButton(); }

// The bar grows upwards; its buttons keep their height on its bottom edge; the list stays.
void ChatBoard::growingTextViewWillChangeHeight(AutoGrowTextView& view, double height)
{
    // Example: growing from 30 to 48 points gives a change of 18, so the bar moves up 18 and grows
    // by 18. Each button's y becomes the bar's new height minus the button's own height, which
    // keeps it on the bottom edge. Shrinking gives a negative change and the reverse moves.
    double change = height - view.frame().height;
    Rect bar = imgToolBar_->frame();
    imgToolBar_->setFrame({bar.x, bar.y - change, bar.width, bar.height + change});
    for (auto* button : {btnFace_.get(), btnPhoto_.get(), btnSend_.get()})
        button->setOrigin({button->frame().x, imgToolBar_->height() - button->height()});
}

// The bar rides on the keyboard, on phones only.
void ChatBoard::keyboardWillChangeFrame(const Notice& notice)
{
    if (!MainScreen::isPhone()) return;
    // The clamp keeps the bar at the screen's bottom when the keyboard's end frame lies below the
    // screen.
    double top = std::min(Keyboard::endFrame(notice).y, MainScreen::height());
    // Weak pointers keep the animation from holding the views alive if the board goes first; the
    // block then does nothing.
    std::weak_ptr<View> weakBar = imgToolBar_;
    std::weak_ptr<TableView> weakList = myTableView;
    Animation::run(kKeyboardFollow, [weakBar, weakList, top] {
        auto bar = weakBar.lock();
        auto list = weakList.lock();
        if (!bar || !list) return;
        // Example: with top = H, y = H − bar height − kBarsAbove. At the default bar height this
        // is the place layoutForAppearance gives the bar. The list then ends where the bar begins.
        double y = top - bar->height() - kBarsAbove;
        bar->setOrigin({bar->frame().x, y});
        list->setFrame({0, 0, list->width(), y});
    });
}

// ---- emoji ----

void ChatBoard::openFaces()
{
    // The keyboard goes first, so its move of the bar to the bottom comes before ours.
    textView_->resignFirstResponder();
    double W = MainScreen::width(), H = MainScreen::height();
    // The panel is built once and reused; its frame is set again on every opening, since the
    // screen size may differ.
    if (!facePanel_) {
        facePanel_ = make<FaceSelectView>(Rect{0, H - 224, W, kFacePanelHeight});
        facePanel_->setMainCtrl(this);
        facePanel_->setDeleteEnabled(false);
        facePanel_->loadContent();
    }
    facePanel_->setFrame({0, H - 224, W, kFacePanelHeight});
    facePanel_->setHidden(false);
    // Adding it again brings it to the front of the view each time.
    view()->addSubview(facePanel_);
    // The bar sits directly on top of the panel.
    imgToolBar_->setOrigin({imgToolBar_->frame().x, facePanel_->frame().y - imgToolBar_->height()});
}

// The token is appended at the end of the text, not at the cursor.
void ChatBoard::chooseFace(const std::string& token) { textView_->setText(textView_->text() + token); }

void ChatBoard::showFullPicture(UISignal& signal)
{
    auto item = std::make_shared<PhotoItem>();
    item->setUrl(signal.object().toText());
    // dynamic_cast yields null when the signal did not come from an ImageView, and the browser
    // then gets no source view.
    item->setSrcImageView(dynamic_cast<ImageView*>(signal.sourceView()));
    auto browser = make<ZoPhotoBrowser>();
    browser->setCurrentPhotoIndex(0);
    browser->setPhotos({item});
    browser->show();
}

// ---- rows ----

void ChatBoard::loadCache()
{
    // A poll that wrote nothing to the chat store leaves the rows as they were read: they are
    // not read again beside themselves (a long message would be held twice over, and once more
    // by the store's read).
    if (!readAtWrites_ || *readAtWrites_ != ChatDB::writes()) {
        // Emptying the list first lets the old rows go before the query builds the new ones.
        arrayMessage_ = Value::array();
        // Records the store's write count at this read, so the next call skips the query unless
        // writes happened in between.
        readAtWrites_ = ChatDB::writes();
        arrayMessage_ = ChatDB::sharedInstance()->queryFriendMessage(dictFriend_["id"]);
        ChatRowHeights::markAll(arrayMessage_);
    }
    myTableView->reloadData();
    scrollToEnd();
}

void ChatBoard::receiveMessage(const Value& message)
{
    size_t n = arrayMessage_.count();
    // Gives ChatRowHeights the current last row as the new message's predecessor, or null when the
    // list is empty; the message itself is not added to the list here.
    ChatRowHeights::mark(message, n ? &arrayMessage_.at(n - 1) : nullptr);
}

void ChatBoard::scrollToEnd()
{
    size_t n = arrayMessage_.count();
    // Scrolls the last row of section 0 to the bottom; an empty list is skipped, since it has no
    // row n − 1.
    if (n) myTableView->scrollToRow({0, static_cast<int>(n - 1)}, ScrollPosition::Bottom, true);
}

int ChatBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayMessage_.count()); }

std::shared_ptr<TableViewCell> ChatBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ChatCell>(table.dequeueReusableCell(kChatCellIdentifier));
    if (!cell) {
        // A new cell gets its one-time setup here; reused cells keep that setup and only receive a
        // new message below.
        cell = make<ChatCell>(CellStyle::Default, kChatCellIdentifier);
        cell->initSelf();
        cell->setIsFriendChat(true);
        cell->setSelectionStyle(CellSelectionStyle::None);
    }
    cell->setDictMessage(arrayMessage_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

std::optional<double> ChatBoard::heightForRow(TableView&, IndexPath path)
{
    // Heights come from each record's "height" field rather than from the cell; rows loaded by
    // loadCache have already gone through ChatRowHeights::markAll.
    return arrayMessage_.at(static_cast<size_t>(path.row))["height"].toDouble();
}
