/*
 * Builds and fills the table row for one note, used by both the course-notes screen and a
 * student's home page. rowHeight and writeHeights compute each note's height ahead of layout from
 * the same constants that load uses, so the stored `height` matches the drawn row. initSelf makes
 * the subviews for a new row; load then stacks the body, the picture grid and the bottom line,
 * each placed below the end of the part before it. Picture taps come back to this row, which asks
 * whichever host is set to show them full size; delete, comment and praise taps go straight to the
 * host as its own signals.
 */
#include "timetable/ClassNoteCell.h"

#include "campus/StudentHomePageBoard.h"
#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "platform/gfx/Image.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalImageView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "timetable/CourseNoteBoard.h"
#include "timetable/VoiceView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace platform;

namespace {

const Color kNoteRule = Color::rgb(190, 190, 190);
const Color kText = Color::rgb(83, 83, 83);
// Pictures sit in a three-column grid, 50 points square on a 55-point step; a voice clip takes 32
// points in place of the text.
constexpr double kNotePhotoStep = 55, kNotePhotoSize = 50, kVoiceHeight = 32;

// Every label starts as a single line; the note text is switched to unlimited lines afterwards in
// initSelf.
std::shared_ptr<Label> label(Rect frame, const std::string& text, const Font& font, Color color,
                             TextAlignment alignment = TextAlignment::Left)
{
    auto made = BaseLabel::initLabel(text, font, color, alignment);
    made->setFrame(frame);
    made->setNumberOfLines(1);
    return made;
}

std::shared_ptr<View> rule(Rect frame)
{
    auto made = make<View>(frame);
    made->setBackgroundColor(kNoteRule);
    return made;
}

// Measured with the 13-point font at the content label's 263-point width, so rowHeight and
// loadBody arrive at the same height.
double textHeight(const std::string& text)
{
    return TextMeasurer::textSize(text, Font::system(13), {ClassNoteCell::kContentWidth, MainScreen::mostTextHeight()}).height;
}

// A non-empty voiceRecordUrl makes the note a voice note: the clip is shown and the text is
// hidden, in the height as well as on screen.
bool hasVoice(const Value& note) { return !note["voiceRecordUrl"].toText().empty(); }

// A note holds at most nine pictures; a longer list shows its first nine.
int shownPictures(const Value& note) { return std::min<int>(ClassNoteCell::kPhotos, static_cast<int>(note["pics"].count())); }

}  // namespace

const ClassInfo& ClassNoteCell::classInfo()
{
    static const ClassInfo info("ClassNoteCell", &TableViewCell::classInfo(),
                                {handler("ClassNoteCell", &ClassNoteCell::handleUISignal_ClassNoteCell)});
    return info;
}

std::string ClassNoteCell::PHOTO_FULL() { return signalName("ClassNoteCell", "PHOTO_FULL"); }

void ClassNoteCell::setCourseNoteBoard(CourseNoteBoard* board) { courseNoteBoard_ = board; }
void ClassNoteCell::setBoard(StudentHomePageBoard* board) { board_ = board; }

// 49 points for the title area, then the body, then the grid with 3 points below it, then 45 for
// the bottom line. A text note 32 points high with four pictures: 49 + 32 + ceil(4/3)·55 + 3 =
// 194, plus 45 gives 239. A voice note without pictures gives 49 + 32 + 45 = 126.
double ClassNoteCell::rowHeight(const Value& note)
{
    double h = 49;
    h += hasVoice(note) ? kVoiceHeight : textHeight(note["content"].toText());
    if (int n = shownPictures(note); n > 0) h += std::ceil(n / 3.0) * kNotePhotoStep + 3;
    return h + 45;
}

void ClassNoteCell::writeHeights(const Value& notes)
{
    for (size_t i = 0; i < notes.count(); ++i) {
        Value note = notes.at(i);
        char text[64];
        std::snprintf(text, sizeof text, "%f", rowHeight(note));
        note.set("height", std::string(text));
    }
}

void ClassNoteCell::removeNote(const Value& notes, const Value& note)
{
    // Only the first match is removed; a note without `id` is matched only by being the same
    // record.
    for (size_t i = 0; i < notes.count(); ++i)
        if (const Value& shown = notes.at(i);
            shown.sameObject(note) || (note.has("id") && shown["id"].toInt() == note["id"].toInt())) {
            notes.removeAt(i);
            return;
        }
}

void ClassNoteCell::initSelf()
{
    // The side line is made 1000 points tall and stretched to fill; the background's height is set
    // per note in load.
    imgLine_ = make<ImageView>(Rect{4, 0, 13, 1000});
    imgLine_->setImageNamed("list_left_line");
    imgLine_->setContentMode(ContentMode::ScaleToFill);
    imgBg_ = make<ImageView>(Rect{imgLine_->frame().maxX() + 2, 10, 293, 0});
    imgBg_->setImageNamed("list_content_bg");
    const Rect bg = imgBg_->frame();
    // Frames left empty here are placed per note in loadBottomLine.
    lbTitle_ = label({bg.x + 18, bg.y + 8, bg.width - 30, 20}, "", Font::system(16), Color::black());
    titleRule_ = rule({bg.x + 13, lbTitle_->frame().maxY() + 5, 270, 0.5});
    lbContent_ = label({lbTitle_->frame().x, titleRule_->frame().maxY() + 5, lbTitle_->frame().width, 0}, "",
                       Font::system(13), kText);
    lbContent_->setNumberOfLines(0);
    imgSeperate_ = rule({});
    const Font small = Font::system(11);
    lbTime_ = label({}, "", small, kText);
    lbNoteOwner_ = label({}, "", small, Color::rgb(28, 112, 191), TextAlignment::Right);
    lbNote_ = label({}, "笔记", small, kText);
    imgDel_ = make<SignalImageView>(Rect{});
    imgDel_->setImageNamed("del");
    lbDel_ = label({}, "删除", small, kText);
    lbComment_ = label({}, "", small, kText);
    imgHeart_ = make<SignalImageView>(Rect{});
    imgHeart_->setImageNamed("heart_red");
    lbLikeCount_ = label({}, "", small, kText);
    for (int i = 0; i < kPhotos; ++i) {
        // Slot i sits in column i % 3, at x 50, 105 or 160; its y is set per note in loadPhotos.
        auto slot = make<SignalImageView>(Rect{(i % 3) * kNotePhotoStep + 50, 0, kNotePhotoSize, kNotePhotoSize});
        slot->setContentMode(ContentMode::AspectFill);
        slot->setClipsToBounds(true);
        slot->setImageNamed("demo_icon3");
        photo_[static_cast<size_t>(i)] = slot;
    }
    voiceView_ = make<VoiceView>(Rect{0, 0, 100, 100});

    // The background views go in first so that the text, the actions and the pictures draw over
    // them.
    for (const auto& v : {imgLine_, imgBg_}) addSubview(v);
    for (const auto& v : {lbTitle_, lbContent_}) addSubview(v);
    for (const auto& v : {titleRule_, imgSeperate_}) addSubview(v);
    for (const auto& v : {lbTime_, lbNoteOwner_, lbNote_, lbDel_, lbComment_, lbLikeCount_}) addSubview(v);
    for (const auto& v : {imgDel_, imgHeart_}) addSubview(v);
    for (const auto& v : photo_) addSubview(v);
    addSubview(voiceView_);
}

void ClassNoteCell::load()
{
    // A row made without initSelf has no subviews to fill.
    if (!imgBg_) return;
    lbTitle_->setText(dictNote_["courseName"].toText());
    imgLine_->setImage(Image::named("list_left_line")->stretchable(0, 36));
    Rect bg = imgBg_->frame();
    // The background starts 10 points down and ends 10 points above the row's bottom, so its
    // height is the stored height less 20.
    imgBg_->setFrame({bg.x, 10, 293, dictNote_["height"].toDouble() - 20});
    imgBg_->setImage(Image::named("list_content_bg")->stretchable(0, 26));
    // Each part starts from the end returned by the part before, so the order body, pictures,
    // bottom line cannot change.
    loadBottomLine(loadPhotos(loadBody()));
}

// The end of the body: the voice clip, or the text in its place.
double ClassNoteCell::loadBody()
{
    const std::string text = dictNote_["content"].toText();
    lbContent_->setText(text);
    Rect frame = lbContent_->frame();
    // The label is sized even for a voice note, where it stays hidden.
    lbContent_->setFrame({frame.x, frame.y, frame.width, textHeight(text)});
    const bool voice = hasVoice(dictNote_);
    lbContent_->setHidden(voice);
    voiceView_->setHidden(!voice);
    if (!voice) return lbContent_->frame().maxY();
    // The clip takes the text's place, at the text's origin.
    voiceView_->setFrame({frame.x, frame.y, 300, kVoiceHeight});
    voiceView_->loadData(dictNote_);
    return voiceView_->frame().maxY();
}

// The end of the pictures: the last one's bottom, or the body's end without pictures.
double ClassNoteCell::loadPhotos(double bodyEnd)
{
    // All nine slots are hidden first, so a reused row keeps no pictures from a note that had
    // more.
    for (const auto& slot : photo_) slot->setHidden(true);
    const Value& pics = dictNote_["pics"];
    double end = bodyEnd;
    for (int i = 0; i < shownPictures(dictNote_); ++i) {
        ImageView& slot = *photo_[static_cast<size_t>(i)];
        // Row i / 3 of the grid, starting 10 points under the body: picture 4 lands at x 105, y
        // bodyEnd + 65.
        slot.setFrame({slot.frame().x, bodyEnd + 10 + (i / 3) * kNotePhotoStep, kNotePhotoSize, kNotePhotoSize});
        slot.setHidden(false);
        setImageWithURL(slot, pics.at(static_cast<size_t>(i))["url"].toText(), "default_img");
        // The tap carries the picture's index, which handleUISignal_ClassNoteCell passes on to the
        // host.
        slot.setTapSignal(PHOTO_FULL(), Value(i));
        end = slot.frame().maxY();
    }
    return end;
}

void ClassNoteCell::loadBottomLine(double end)
{
    // The rule lies 5 points under the pictures or the body, and the whole bottom line hangs from
    // it in one 25-point row at fixed x positions.
    imgSeperate_->setFrame({imgBg_->frame().x + 13, end + 5, 270, 0.5});
    lbTime_->setFrame({lbTitle_->frame().x, imgSeperate_->frame().maxY(), 200, 25});
    // A date that getMessageTime cannot turn into text leaves the time blank.
    lbTime_->setText(DataUtils::getMessageTime(dictNote_["createDate"].toText()).value_or(""));
    const double y = lbTime_->frame().y, h = lbTime_->frame().height;
    lbNote_->setFrame({120, y, 23, h});
    // The author's name is right-aligned in the 80 points that end where the note label begins.
    lbNoteOwner_->setFrame({lbNote_->frame().x - 80, y, 80, h});
    lbNoteOwner_->setText(dictNote_["userNickName"].toText());
    imgDel_->setFrame({160, y, 11, h});
    lbDel_->setFrame({imgDel_->frame().maxX(), y, 50, h});
    lbComment_->setFrame({205, y, 60, h});
    lbComment_->setText("评论" + dictNote_["commentNum"].toText());
    imgHeart_->setFrame({255, y, 20, h});
    lbLikeCount_->setFrame({imgHeart_->frame().maxX(), y, 200, h});
    lbLikeCount_->setText(dictNote_["praiseNum"].toText());
    // The delete action shows only on the signed-in user's own notes.
    wireActions(dictNote_["userId"].toInt() == LoginStore::userId().toInt());
}

// The host's own signals, so that they reach it by its class; a hidden delete takes no tap.
void ClassNoteCell::wireActions(bool own)
{
    // isCourseNote_ picks which host's signals the taps send, so it must be set before load.
    const std::string del = isCourseNote_ ? CourseNoteBoard::DEL_NOTE() : StudentHomePageBoard::DEL_NOTE();
    const std::string like = isCourseNote_ ? CourseNoteBoard::LIKE_NOTE() : StudentHomePageBoard::LIKE_NOTE();
    const std::string comment = isCourseNote_ ? CourseNoteBoard::COMMENT() : StudentHomePageBoard::COMMENT();
    imgDel_->setHidden(!own);
    lbDel_->setHidden(!own);
    imgDel_->setTapSignal(del, dictNote_);
    lbDel_->setTapSignal(del, dictNote_);
    imgHeart_->setTapSignal(like, dictNote_);
    lbLikeCount_->setTapSignal(like, dictNote_);
    lbComment_->setTapSignal(comment, dictNote_);
}

void ClassNoteCell::handleUISignal_ClassNoteCell(UISignal& signal)
{
    // Only picture taps are handled here.
    if (!signal.is(PHOTO_FULL())) return;
    auto* tapped = dynamic_cast<ImageView*>(signal.sourceView());
    if (!tapped) return;
    const size_t index = static_cast<size_t>(signal.object().toInt());
    // With no host set, or a host that is gone, the tap does nothing.
    if (isCourseNote_) {
        if (CourseNoteBoard* host = courseNoteBoard_.get()) host->showFullImage(dictNote_["pics"], *tapped, index);
    } else if (StudentHomePageBoard* host = board_.get()) {
        host->showFullImage(dictNote_["pics"], *tapped, index);
    }
}
