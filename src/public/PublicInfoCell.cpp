/*
 * A row of the all-accounts feed. initSelf builds the avatar, name and time labels and the shared
 * message body once. load fills the head from dictInfo, then the body. A tapped picture is turned
 * into an index and handed to the weakly held PublicBoard.
 */
#include "public/PublicInfoCell.h"

#include "core/AvatarView.h"
#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "public/PublicBoard.h"
#include "public/PublicInfoView.h"

using namespace platform;

namespace {

// In points: the left edge of the text column, the largest box the name is measured in, the link
// width and the gap between pictures.
constexpr double kFeedRowLeft = 60, kNameWrap = 160, kNameHeight = 40, kLinkWidth = 200, kPictureGap = 6;

}  // namespace

const ClassInfo& PublicInfoCell::classInfo()
{
    static const ClassInfo info("PublicInfoCell", &PublicMsgCell::classInfo(),
                                {handler("PublicInfoCell", &PublicInfoCell::handleUISignal_PublicInfoCell)});
    return info;
}

std::string PublicInfoCell::PHOTO_FULL() { return signalName("PublicInfoCell", "PHOTO_FULL"); }

void PublicInfoCell::setBoard(PublicBoard* board) { board_ = board; }
ImageView* PublicInfoCell::avatar() const { return avatar_.get(); }

void PublicInfoCell::initSelf()
{
    avatar_ = AvatarView::initFrame({10, 10, 40, 40}, Image::named("default_avatar"), Color::clear());
    labelName_ = BaseLabel::initLabel("", Font::system(15), Color::rgb(60, 60, 60), TextAlignment::Left);
    // The name starts with zero width, and loadHead sets its width for each record.
    labelName_->setFrame({kFeedRowLeft, 0, 0, 40});
    labelTime_ = BaseLabel::initLabel("", Font::system(12), Color::rgb(137, 137, 137), TextAlignment::Left);
    labelTime_->setFrame({kFeedRowLeft, 12, 240, 17});
    addSubview(avatar_);
    for (const auto& v : {labelName_, labelTime_}) addSubview(v);
    buildBody({kFeedRowLeft, kContentWidth, kContentTop, kPictureGap, kLinkWidth},
              {PublicInfoView::COMMENT(), PublicInfoView::COMMENT_ALL(), PHOTO_FULL()});
}

void PublicInfoCell::load()
{
    if (!avatar_) return;
    loadHead();
    loadBody();
}

void PublicInfoCell::loadHead()
{
    setImageWithURL(*avatar_, dictInfo()["publicOrgPic"].toText(), "default_avatar");
    const std::string name = dictInfo()["publicOrgName"].toText();
    labelName_->setText(name);
    labelName_->setNumberOfLines(0);
    // Measured as the label shows it: the lines that fit its height.
    const double nameWidth = TextMeasurer::textSize(name, labelName_->font(), {kNameWrap, kNameHeight}).width;
    labelName_->setFrame({kFeedRowLeft, 0, nameWidth, kNameHeight});
    // A date that cannot be turned into a message time leaves the time label empty.
    labelTime_->setText(DataUtils::getMessageTime(dictInfo()["createDate"].toText()).value_or(""));
    labelTime_->setFrame({labelName_->frame().maxX() + 5, 12, 240, 17});
}

void PublicInfoCell::handleUISignal_PublicInfoCell(UISignal& signal)
{
    // A negative index means the signal was not a tap on a picture. Without a board, the tap is
    // dropped.
    const int index = tappedPicture(signal);
    if (index < 0) return;
    if (PublicBoard* board = board_.get())
        board->showFullImage(dictInfo()["pics"], *photo(index), static_cast<size_t>(index));
}
