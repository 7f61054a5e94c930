/*
 * Builds and fills the table row for one note. initSelf creates a fixed set of subviews once per
 * cell; load, run by the board for every row after setDictNote and setBoard, lays them out from
 * top to bottom: the author line, then the body (voice player or text), then the photo grid, then
 * the comments, each step starting from the bottom the previous step returned. Taps send signals
 * carrying the note to ClassDetailBoard, while photo taps are handled here and passed on to the
 * board's showFullImage. contentHeight is shared with the board so row heights match this layout.
 */
#include "timetable/ClassDetailCell.h"

#include "core/AvatarView.h"
#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "core/MojiFaceView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalImageView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "timetable/ClassDetailBoard.h"
#include "timetable/VoiceView.h"

#include <algorithm>

using namespace platform;

namespace {

const Color kDetailGrey = Color::rgb(137, 137, 137);
const Color kOwnName = Color::rgb(233, 60, 0);
// The avatar spans 10 to 50, so details start at 60; photos are 50 wide on a 55 step, which leaves
// a 5 gap, three to a row.
constexpr double kDetailLeft = 60, kPhotoStep = 55, kPhotoSize = 50;

// Labels are single-line unless changed afterwards, as content_ is.
std::shared_ptr<Label> labelAt(Rect frame, const std::string& text, double size, Color color, TextAlignment alignment)
{
    auto label = BaseLabel::initLabel(text, Font::system(size), color, alignment);
    label->setFrame(frame);
    label->setNumberOfLines(1);
    return label;
}

}  // namespace

const ClassInfo& ClassDetailCell::classInfo()
{
    // Class info chained to TableViewCell's, naming handleUISignal_ClassDetailCell as this class's
    // signal handler.
    static const ClassInfo info("ClassDetailCell", &TableViewCell::classInfo(),
                                {handler("ClassDetailCell", &ClassDetailCell::handleUISignal_ClassDetailCell)});
    return info;
}

std::string ClassDetailCell::PHOTO_FULL() { return signalName("ClassDetailCell", "PHOTO_FULL"); }

void ClassDetailCell::initSelf()
{
    avatar_ = AvatarView::initFrame({10, 10, 40, 40}, nullptr, Color::clear());
    for (auto& view : commentContent_) view = make<MojiFaceView>();
    name_ = labelAt({kDetailLeft, 10, 0, 20}, "", 15, Color::black(), TextAlignment::Left);
    time_ = labelAt({}, "", 12, kDetailGrey, TextAlignment::Left);
    content_ = labelAt({}, "", 14, kDetailGrey, TextAlignment::Left);
    content_->setNumberOfLines(0);
    del_ = labelAt({190, 0, 45, 40}, "删除", 14, kDetailGrey, TextAlignment::Center);
    comment_ = labelAt({235, 0, 50, 40}, "", 14, kDetailGrey, TextAlignment::Left);
    heartCount_ = labelAt({297, 0, 35, 40}, "", 14, kDetailGrey, TextAlignment::Left);
    allComment_ = labelAt({}, "查看全部评论", 14, Color::black(), TextAlignment::Center);
    for (int i = 0; i < kPhotos; ++i) {
        // The column comes from i % 3 here; loadPhotos sets only the row position.
        auto photo = make<SignalImageView>(Rect{kDetailLeft + kPhotoStep * (i % 3), 0, kPhotoSize, kPhotoSize});
        photo->setContentMode(ContentMode::AspectFill);
        photo->setClipsToBounds(true);
        // Each photo carries its index, which the signal handler uses to pick the picture from
        // "pics".
        photo->setTapSignal(PHOTO_FULL(), Value(i));
        photo_[static_cast<size_t>(i)] = photo;
    }
    heart_ = make<SignalImageView>(Rect{275, 0, 22, 40});
    heart_->setImageNamed("heart_red");
    heart_->setContentMode(ContentMode::Center);
    voiceView_ = make<VoiceView>(Rect{kDetailLeft, 0, 300, 32});

    addSubview(avatar_);
    for (const auto& v : commentContent_) addSubview(v);
    for (const auto& v : {name_, time_, content_, del_, comment_, heartCount_, allComment_}) addSubview(v);
    for (const auto& v : photo_) addSubview(v);
    addSubview(heart_);
    contentView()->addSubview(voiceView_);
}

double ClassDetailCell::contentHeight(const std::string& text)
{
    // Text is measured at kContentWidth with the height capped at MainScreen::mostTextHeight.
    return TextMeasurer::textSize(text, Font::system(14), {kContentWidth, MainScreen::mostTextHeight()}).height;
}

// Compares user ids as integers with the signed-in user's id.
bool ClassDetailCell::isOwnNote() const { return dictNote_["userId"].toInt() == LoginStore::userId().toInt(); }

void ClassDetailCell::load()
{
    // A cell whose subviews were never built by initSelf loads nothing.
    if (!avatar_) return;
    loadAuthor();
    double bodyEnd = loadBody();
    // Delete is offered only on the viewer's own notes.
    del_->setHidden(!isOwnNote());
    double photosEnd = loadPhotos(bodyEnd);
    loadActions();
    loadComments(photosEnd);
}

void ClassDetailCell::loadAuthor()
{
    bool own = isOwnNote();
    std::string nick = dictNote_["userNickName"].toText();
    // Own notes get the suffix and the kOwnName colour.
    name_->setText(own ? nick + "老师" : nick);
    name_->setTextColor(own ? kOwnName : Color::black());
    // A date that getMessageTime cannot turn into text shows as empty.
    time_->setText(DataUtils::getMessageTime(dictNote_["createDate"].toText()).value_or(""));
    // Cleared first, so a reused cell does not show the previous note's avatar while the new one
    // loads.
    avatar_->setImage(nullptr);
    setImageWithURL(*avatar_, dictNote_["userPicUrl"].toText());
    // A name wider than the screen shows no more than the screen's width of it.
    double nameWidth = TextMeasurer::lineWidth(name_->text(), name_->font(), MainScreen::width());
    name_->setFrame({kDetailLeft, 10, nameWidth, 20});
    // The time starts 10 after the measured name.
    time_->setFrame({kDetailLeft + nameWidth + 10, 13, 200, 17});
}

// The end of the body: the voice player or the text.
double ClassDetailCell::loadBody()
{
    // The body starts from the name's bottom, which is 30: the voice player sits 10 below it and
    // the text 5 below it, matching the board's height sum.
    double nameBottom = name_->frame().maxY();
    bool voice = !dictNote_["voiceRecordUrl"].toText().empty();
    content_->setHidden(voice);
    voiceView_->setHidden(!voice);
    if (voice) {
        voiceView_->setFrame({kDetailLeft, nameBottom + 10, 300, 32});
        voiceView_->loadData(dictNote_);
        return voiceView_->frame().maxY();
    }
    std::string text = dictNote_["content"].toText();
    content_->setText(text);
    content_->setFrame({kDetailLeft, nameBottom + 5, kContentWidth, contentHeight(text)});
    return content_->frame().maxY();
}

// The end of the photo block: the last photo's bottom, or the body's end without photos.
double ClassDetailCell::loadPhotos(double bodyEnd)
{
    // All photos are hidden first, so a reused cell keeps none from an earlier note.
    for (const auto& photo : photo_) photo->setHidden(true);
    const Value& pics = dictNote_["pics"];
    int shown = std::min<int>(kPhotos, static_cast<int>(pics.count()));
    double end = bodyEnd;
    for (int i = 0; i < shown; ++i) {
        ImageView& photo = *photo_[static_cast<size_t>(i)];
        Rect frame = photo.frame();
        // Example: i = 4 is row 1, column 1, so it sits at x 115 and y bodyEnd + 65.
        photo.setFrame({frame.x, bodyEnd + 10 + kPhotoStep * (i / 3), kPhotoSize, kPhotoSize});
        photo.setHidden(false);
        setImageWithURL(photo, pics.at(static_cast<size_t>(i))["url"].toText(), "default_img");
        end = photo.frame().maxY();
    }
    return end;
}

void ClassDetailCell::loadActions()
{
    long long praise = dictNote_["praiseNum"].toInt();
    // With no praise the count is hidden, but its text is still set.
    heartCount_->setHidden(praise < 1);
    heartCount_->setText(std::to_string(praise));
    heart_->setHidden(false);
    // Tap signals are rebound on every load so they carry this row's note.
    comment_->setTapSignal(ClassDetailBoard::COMMENT(), dictNote_);
    heart_->setTapSignal(ClassDetailBoard::LIKE(), dictNote_);
    heartCount_->setTapSignal(ClassDetailBoard::LIKE(), dictNote_);
    del_->setTapSignal(ClassDetailBoard::DEL_ALERT(), dictNote_);
    allComment_->setTapSignal(ClassDetailBoard::COMMENT_ALL(), dictNote_);
}

// Up to five comments from below the photos; the link to all comments 5 below the last one
// shown (at the comments' top when the note carries none).
void ClassDetailCell::loadComments(double photosEnd)
{
    // All comment views are hidden first, as with the photos.
    for (const auto& view : commentContent_) view->setHidden(true);
    allComment_->setHidden(true);
    long long count = dictNote_["commentNum"].toInt();
    if (count < 1) {
        comment_->setText("评论");
        return;
    }
    comment_->setText("评论" + dictNote_["commentNum"].toText());
    const Value& comments = dictNote_["comments"];
    double y = photosEnd + 6;
    // Stops at kComments, at commentNum, or at the comments actually present, whichever comes
    // first.
    for (size_t c = 0; c < kComments && static_cast<long long>(c) < count && c < comments.count(); ++c) {
        const Value& entry = comments.at(c);
        std::string name = entry["commentUserName"].toText() + ":";
        Value runs = Value::array({Value(name)});
        DataUtils::sharedInstance()->getMessageRange(entry["content"].toText(), runs);
        MojiFaceView& view = *commentContent_[c];
        // The height is the one getTableCellHeight stored for this comment.
        view.setFrame({kDetailLeft, y, kContentWidth, entry["commentHeight"].toDouble()});
        view.setHidden(false);
        view.setCommentName(name);
        view.showMessage(runs, kContentWidth);
        y = view.frame().maxY();
    }
    // The link appears only when the note has more comments than the cell shows.
    if (count > kComments) {
        allComment_->setFrame({kDetailLeft, y + 5, 200, 30});
        allComment_->setHidden(false);
    }
}

void ClassDetailCell::handleUISignal_ClassDetailCell(UISignal& signal)
{
    // Other signals are ignored here.
    if (!signal.is(PHOTO_FULL())) return;
    ClassDetailBoard* board = board_.get();
    auto* photo = dynamic_cast<ImageView*>(signal.sourceView());
    // Acts only with a live board and an ImageView as the source; the index is the one attached to
    // that photo in initSelf.
    if (board && photo) board->showFullImage(dictNote_["pics"], *photo, static_cast<size_t>(signal.object().toInt()));
}
