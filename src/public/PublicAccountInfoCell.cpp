/*
 * Runs a row of the public account info list, built on PublicMsgCell. initSelf adds a time label
 * and the shared body, whose comment signals are the list board's and whose photo taps come back
 * as PHOTO_FULL. load fills the time and then the body. A tapped photo is handed to the list board
 * to be shown full size.
 */
#include "public/PublicAccountInfoCell.h"

#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/UISignal.h"
#include "public/PublicAccountInfoListBoard.h"

using namespace platform;

namespace {

constexpr double kAccountRowLeft = 25;

}  // namespace

const ClassInfo& PublicAccountInfoCell::classInfo()
{
    static const ClassInfo info("PublicAccountInfoCell", &PublicMsgCell::classInfo(),
                                {handler("PublicAccountInfoCell", &PublicAccountInfoCell::handleUISignal_PublicAccountInfoCell)});
    return info;
}

std::string PublicAccountInfoCell::PHOTO_FULL() { return signalName("PublicAccountInfoCell", "PHOTO_FULL"); }

// Without a board, photo taps are ignored (see handleUISignal_PublicAccountInfoCell).
void PublicAccountInfoCell::setBoard(PublicAccountInfoListBoard* board) { board_ = board; }

void PublicAccountInfoCell::initSelf()
{
    labelTime_ = BaseLabel::initLabel("", Font::system(12), Color::rgb(137, 137, 137), TextAlignment::Left);
    addSubview(labelTime_);
    // Comment and comment-all taps are named by the list board, while photo taps use this cell's
    // PHOTO_FULL so they reach the handler below.
    buildBody({kAccountRowLeft, kContentWidth, kContentTop, 0, kContentWidth},
              {PublicAccountInfoListBoard::COMMENT(), PublicAccountInfoListBoard::COMMENT_ALL(), PHOTO_FULL()});
}

void PublicAccountInfoCell::load()
{
    // A cell that initSelf has not built is left alone.
    if (!labelTime_) return;
    // A date that getMessageTime gives no value for shows as empty text.
    labelTime_->setText(DataUtils::getMessageTime(dictInfo()["createDate"].toText()).value_or(""));
    labelTime_->setFrame({kAccountRowLeft, 5, 200, 17});
    loadBody();
}

void PublicAccountInfoCell::handleUISignal_PublicAccountInfoCell(UISignal& signal)
{
    // A negative index means the signal was not a tap on one of the pictures.
    const int index = tappedPicture(signal);
    if (index < 0) return;
    if (PublicAccountInfoListBoard* board = board_.get())
        board->showFullImage(dictInfo()["pics"], *photo(index), static_cast<size_t>(index));
}
