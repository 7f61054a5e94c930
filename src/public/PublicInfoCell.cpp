#include "public/PublicInfoCell.h"

#include "core/AvatarView.h"
#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "messaging/MojiFaceView.h"
#include "platform/ui/Image.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "public/PublicBoard.h"
#include "public/PublicInfoView.h"
#include "public/PublicMsgRows.h"

using namespace platform;

namespace {

constexpr double kLeft = 60, kNameWrap = 160, kLinkGap = 5;

std::shared_ptr<Label> label(const std::string& text, const Font& font, Color color, TextAlignment alignment)
{
    return BaseLabel::initLabel(text, font, color, alignment);
}

}  // namespace

const ClassInfo& PublicInfoCell::classInfo()
{
    static const ClassInfo info("PublicInfoCell", &TableViewCell::classInfo(),
                                {handler("PublicInfoCell", &PublicInfoCell::handleUISignal_PublicInfoCell)});
    return info;
}

std::string PublicInfoCell::PHOTO_FULL() { return signalName("PublicInfoCell", "PHOTO_FULL"); }

void PublicInfoCell::setBoard(PublicBoard* board) { board_ = board; }
ImageView* PublicInfoCell::avatar() const { return avatar_.get(); }
ImageView* PublicInfoCell::photo(int i) const { return photo_[static_cast<size_t>(i)].get(); }

void PublicInfoCell::initSelf()
{
    const double cellWidth = width() > 0 ? width() : MainScreen::width();
    avatar_ = AvatarView::initFrame({10, 10, 40, 40}, Image::named("default_avatar"), Color::clear());
    labelName_ = label("", Font::system(15), Color::rgb(60, 60, 60), TextAlignment::Left);
    labelName_->setFrame({kLeft, 0, 0, 40});
    labelTime_ = label("", Font::system(12), Color::rgb(137, 137, 137), TextAlignment::Left);
    labelTime_->setFrame({kLeft, 12, 240, 17});
    content_ = make<MojiFaceView>();
    labelComment_ = label("评论", Font::system(13), Color::rgb(52, 115, 183), TextAlignment::Center);
    labelComment_->setFrame({cellWidth - 60, 0, 60, 38});
    allComment_ = label("查看全部评论", Font::system(14), Color::black(), TextAlignment::Center);
    for (int i = 0; i < kPhotos; ++i) {
        auto slot = make<SignalImageView>(
            Rect{kLeft + (i % 3) * PublicMsgRows::kPictureStep, 0, PublicMsgRows::kPictureSize, PublicMsgRows::kPictureSize});
        slot->setContentMode(ContentMode::AspectFill);
        slot->setClipsToBounds(true);
        photo_[static_cast<size_t>(i)] = slot;
    }
    for (auto& line : commentContent_) line = make<MojiFaceView>();

    addSubview(avatar_);
    for (const auto& v : {labelName_, labelTime_}) addSubview(v);
    addSubview(content_);
    addSubview(labelComment_);
    for (const auto& v : photo_) addSubview(v);
    for (const auto& v : commentContent_) addSubview(v);
    addSubview(allComment_);
}

void PublicInfoCell::load()
{
    if (!content_) return;
    loadHead();
    const double contentHeight = dictInfo_["contentHeight"].toDouble();
    content_->setFrame({kLeft, kContentTop, kContentWidth, contentHeight});
    content_->showMessage(DataUtils::sharedInstance()->getMessageArray(dictInfo_["content"].toText()), kContentWidth);
    labelComment_->setTapSignal(PublicInfoView::COMMENT(), dictInfo_);
    loadComments(loadPhotos(content_->frame().maxY()) + 6);
}

void PublicInfoCell::loadHead()
{
    setImageWithURL(*avatar_, dictInfo_["publicOrgPic"].toText(), "default_avatar");
    const std::string name = dictInfo_["publicOrgName"].toText();
    labelName_->setText(name);
    labelName_->setNumberOfLines(0);
    const double nameWidth = TextMeasurer::textSize(name, labelName_->font(), {kNameWrap, TextMeasurer::kNoLimit}).width;
    labelName_->setFrame({kLeft, 0, nameWidth, 40});
    labelTime_->setText(DataUtils::getMessageTime(dictInfo_["createDate"].toText()).value_or(""));
    labelTime_->setFrame({labelName_->frame().maxX() + 5, 12, 240, 17});
}

// The bottom of the last picture shown, or the text's bottom without pictures.
double PublicInfoCell::loadPhotos(double textBottom)
{
    for (const auto& slot : photo_) slot->setHidden(true);
    const Value& pics = dictInfo_["pics"];
    double end = textBottom;
    for (int i = 0; i < PublicMsgRows::shownPictures(dictInfo_); ++i) {
        ImageView& slot = *photo_[static_cast<size_t>(i)];
        slot.setFrame({kLeft + (i % 3) * PublicMsgRows::kPictureStep, textBottom + 6 + (i / 3) * PublicMsgRows::kPictureStep,
                       PublicMsgRows::kPictureSize, PublicMsgRows::kPictureSize});
        slot.setHidden(false);
        setImageWithURL(slot, pics.at(static_cast<size_t>(i))["url"].toText(), "default_img");
        slot.setTapSignal(PHOTO_FULL(), Value(i));
        end = slot.frame().maxY();
    }
    return end;
}

void PublicInfoCell::loadComments(double firstTop)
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
        line.showMessage(PublicMsgRows::commentRuns(comment), kContentWidth);
        line.setFrame({kLeft, y, kContentWidth, comment["commentHeight"].toDouble()});
        line.setHidden(false);
        y = line.frame().maxY();
    }
    if (!PublicMsgRows::showsAllCommentsLink(dictInfo_)) return;
    allComment_->setFrame({kLeft, shown > 0 ? y + kLinkGap : firstTop, 200, 30});
    allComment_->setHidden(false);
    allComment_->setTapSignal(PublicInfoView::COMMENT_ALL(), dictInfo_);
}

void PublicInfoCell::handleUISignal_PublicInfoCell(UISignal& signal)
{
    if (!signal.is(PHOTO_FULL())) return;
    const int index = static_cast<int>(signal.object().toInt());
    if (index < 0 || index >= PublicMsgRows::shownPictures(dictInfo_)) return;
    if (PublicBoard* board = board_.get())
        board->showFullImage(dictInfo_["pics"], *photo_[static_cast<size_t>(index)], static_cast<size_t>(index));
}
