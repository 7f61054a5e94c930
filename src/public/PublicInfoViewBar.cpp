// The feed's comment bar: kept above the keyboard (phones only) or above the emoji picker,
// which lies over the main screen's view; the text stays from one opening to the next.
#include "public/PublicInfoView.h"

#include "core/MainBoard.h"
#include "messaging/CommentInputBar.h"
#include "messaging/FaceSelectView.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/UISignal.h"
#include "public/PublicCommentRequest.h"

using namespace platform;

View* PublicInfoView::toolBar() const { return bar_ ? bar_->bar() : nullptr; }
SignalTextView* PublicInfoView::field() const { return bar_ ? bar_->field() : nullptr; }
FaceSelectView* PublicInfoView::faceChooseView() const { return bar_ ? bar_->facePanel() : nullptr; }

void PublicInfoView::showToolBar()
{
    if (!bar_) {
        CommentInputBar::Placement placement;
        placement.clearsOnShow = false;
        placement.barsAbove = kPaneTop;
        placement.panelHost = MainBoard::sharedInstance()->view();
        placement.panelBottomGap = 0;
        placement.panelHostAbove = kPaneTop;
        placement.greyInput = true;
        bar_ = std::make_unique<CommentInputBar>(*this, this, FACE(), SEND(), placement);
    }
    bar_->show();
}

void PublicInfoView::keyboardWillChangeFrame(const Notice& notice)
{
    if (bar_) bar_->keyboardWillChangeFrame(notice);
}

void PublicInfoView::showFaces()
{
    if (bar_) bar_->openFaces();
}

void PublicInfoView::handleUISignal_SignalTextView(UISignal& signal)
{
    if (signal.is(SignalTextView::WILL_ACTIVE()) && bar_) bar_->hideFaces();
}

void PublicInfoView::chooseFace(const std::string& token)
{
    if (bar_) bar_->appendFace(token);
}

void PublicInfoView::delFace()
{
    if (bar_) bar_->deleteFace();
}

void PublicInfoView::sendComment()
{
    if (!bar_) return;
    if (std::optional<std::string> text = bar_->commentToSend())
        PublicCommentRequest::send(this, dictSelPublicInfo_, *text);
}

void PublicInfoView::closeBar()
{
    if (!bar_) return;
    bar_->hide();
    field()->setText("");
}

void PublicInfoView::scrollViewDidScroll(ScrollView&) { closeBar(); }
