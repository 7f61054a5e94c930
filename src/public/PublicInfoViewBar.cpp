// The feed's comment bar: kept above the keyboard (phones only) or above the emoji picker,
// which lies over the main screen's view; the text stays from one opening to the next, and a
// scroll of the list empties it.
#include "public/PublicInfoView.h"

#include "core/Navigation.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/ViewController.h"

using namespace platform;

View* PublicInfoView::toolBar() const { return comments_.bar(); }
SignalTextView* PublicInfoView::field() const { return comments_.field(); }
FaceSelectView* PublicInfoView::faceChooseView() const { return comments_.facePanel(); }

void PublicInfoView::showToolBar()
{
    CommentInputBar::Placement placement;
    placement.barsAbove = kPaneTop;
    if (ViewController* main = Navigation::mainScreen()) placement.panelHost = main->view();
    placement.panelBottomGap = 0;
    placement.panelHostAbove = kPaneTop;
    comments_.show(*this, placement);
}

void PublicInfoView::keyboardWillChangeFrame(const Notice& notice) { comments_.keyboardWillChangeFrame(notice); }

void PublicInfoView::handleUISignal_SignalTextView(UISignal& signal)
{
    if (signal.is(SignalTextView::WILL_ACTIVE())) comments_.hideFaces();
}

void PublicInfoView::chooseFace(const std::string& token) { comments_.chooseFace(token); }

void PublicInfoView::delFace() { comments_.delFace(); }

void PublicInfoView::scrollViewDidScroll(ScrollView&)
{
    comments_.close();
    comments_.emptyInput();
}
