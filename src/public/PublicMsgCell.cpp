/*
 * Lays out the shared body of a public-message row. buildBody makes every view once, for the
 * largest counts, and loadBody places and shows only what the current record needs. Positions come
 * from the Layout handed in and from heights stored in the record (contentHeight, commentHeight),
 * while PublicMsgRows decides how many pictures and comments show. The parts stack top to bottom:
 * text, pictures, comment lines, then the link, each starting from the previous part's bottom.
 */
#include "public/PublicMsgCell.h"

#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "core/MojiFaceView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "public/PublicMsgRows.h"

using namespace platform;

namespace {

// Gap before the first comment line, and between the last comment and the link.
constexpr double kMsgLineGap = 6, kLinkGap = 5;

}  // namespace

const ClassInfo& PublicMsgCell::classInfo()
{
    static const ClassInfo info("PublicMsgCell", &TableViewCell::classInfo());
    return info;
}

ImageView* PublicMsgCell::photo(int i) const { return photo_[static_cast<size_t>(i)].get(); }

void PublicMsgCell::buildBody(const Layout& layout, Signals signals)
{
    layout_ = layout;
    signals_ = std::move(signals);
    // A cell with no width yet takes the screen's width, so the comment label fills the last 60
    // points of the row.
    const double cellWidth = width() > 0 ? width() : MainScreen::width();
    content_ = make<MojiFaceView>();
    labelComment_ = BaseLabel::initLabel("评论", Font::system(13), Color::rgb(52, 115, 183), TextAlignment::Center);
    labelComment_->setFrame({cellWidth - 60, 0, 60, 38});
    allComment_ = BaseLabel::initLabel("查看全部评论", Font::system(14), Color::black(), TextAlignment::Center);
    for (int i = 0; i < kPhotos; ++i) {
        // Columns follow i % 3 at kPictureStep; the y is set when a record loads.
        auto slot = make<SignalImageView>(Rect{layout_.left + (i % 3) * PublicMsgRows::kPictureStep, 0,
                                               PublicMsgRows::kPictureSize, PublicMsgRows::kPictureSize});
        slot->setContentMode(ContentMode::AspectFill);
        slot->setClipsToBounds(true);
        photo_[static_cast<size_t>(i)] = slot;
    }
    for (auto& line : commentContent_) line = make<MojiFaceView>();

    addSubview(content_);
    addSubview(labelComment_);
    for (const auto& v : photo_) addSubview(v);
    for (const auto& v : commentContent_) addSubview(v);
    addSubview(allComment_);
}

void PublicMsgCell::loadBody()
{
    // The text height is read from the record, not measured here.
    const double contentHeight = dictInfo_["contentHeight"].toDouble();
    content_->setFrame({layout_.left, layout_.contentTop, layout_.contentWidth, contentHeight});
    content_->showMessage(DataUtils::sharedInstance()->getMessageArray(dictInfo_["content"].toText()), layout_.contentWidth);
    labelComment_->setTapSignal(signals_.comment, dictInfo_);
    // Comments start kMsgLineGap below the last picture, or below the text when there are no
    // pictures.
    loadComments(loadPhotos(content_->frame().maxY()) + kMsgLineGap);
}

// The bottom of the last picture shown, or the text's bottom without pictures.
double PublicMsgCell::loadPhotos(double textBottom)
{
    // Every slot is hidden first, so a reused cell shows none of the previous record's pictures.
    for (const auto& slot : photo_) slot->setHidden(true);
    const Value& pics = dictInfo_["pics"];
    double end = textBottom;
    for (int i = 0; i < PublicMsgRows::shownPictures(dictInfo_); ++i) {
        ImageView& slot = *photo_[static_cast<size_t>(i)];
        // Three to a row: for i = 4, column 1 and row 1 give x = left + step and y = textBottom +
        // pictureGap + step.
        slot.setFrame({layout_.left + (i % 3) * PublicMsgRows::kPictureStep,
                       textBottom + layout_.pictureGap + (i / 3) * PublicMsgRows::kPictureStep, PublicMsgRows::kPictureSize,
                       PublicMsgRows::kPictureSize});
        slot.setHidden(false);
        setImageWithURL(slot, pics.at(static_cast<size_t>(i))["url"].toText(), "default_img");
        // The tap carries the slot's index, which tappedPicture checks.
        slot.setTapSignal(signals_.photoFull, Value(i));
        end = slot.frame().maxY();
    }
    return end;
}

void PublicMsgCell::loadComments(double firstTop)
{
    for (const auto& line : commentContent_) line->setHidden(true);
    allComment_->setHidden(true);
    const Value& comments = dictInfo_["comments"];
    double y = firstTop;
    const int shown = PublicMsgRows::shownComments(dictInfo_);
    for (int k = 0; k < shown; ++k) {
        const Value& comment = comments.at(static_cast<size_t>(k));
        MojiFaceView& line = *commentContent_[static_cast<size_t>(k)];
        line.setCommentName(PublicMsgRows::commentName(comment));
        line.showMessage(PublicMsgRows::commentRuns(comment), layout_.contentWidth);
        line.setFrame({layout_.left, y, layout_.contentWidth, comment["commentHeight"].toDouble()});
        line.setHidden(false);
        y = line.frame().maxY();
    }
    if (!PublicMsgRows::showsAllCommentsLink(dictInfo_)) return;
    // With no comment shown, the link takes the comments' place at firstTop.
    allComment_->setFrame({layout_.left, shown > 0 ? y + kLinkGap : firstTop, layout_.linkWidth, 30});
    allComment_->setHidden(false);
    allComment_->setTapSignal(signals_.commentAll, dictInfo_);
}

int PublicMsgCell::tappedPicture(const UISignal& signal) const
{
    if (!signal.is(signals_.photoFull)) return -1;
    const int index = static_cast<int>(signal.object().toInt());
    // An index outside the pictures this record shows, such as 5 when it shows three, gives -1.
    return index >= 0 && index < PublicMsgRows::shownPictures(dictInfo_) ? index : -1;
}
