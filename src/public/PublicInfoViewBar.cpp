// The feed's comment bar: the input with its emoji button and "发表", kept above the keyboard
// (phones only) or above the emoji picker, which lies over the main screen's view.
#include "public/PublicInfoView.h"

#include "core/BaseButton.h"
#include "core/BlankText.h"
#include "core/MainBoard.h"
#include "core/ServerRequest.h"
#include "messaging/FaceInput.h"
#include "messaging/FaceSelectView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr double kKeyboardFollow = 0.1;

}  // namespace

void PublicInfoView::buildToolBar()
{
    toolBar_ = make<View>(Rect{0, 0, width(), kBarHeight});
    toolBar_->setBackgroundColor(Color::rgb(242, 242, 242));
    auto face = BaseButton::initBaseBtn(Image::named("face"), nullptr);
    face->setFrame({0, 0, 50, 50});
    face->setSignal(FACE());
    toolBar_->addSubview(face);
    field_ = make<SignalTextView>(Rect{50, 10, 180, 30});
    field_->setPlaceholder("我也来说一句");
    field_->setFont(Font::system(14));
    field_->setBorderWidth(0.5);
    field_->setBackgroundColor(Color::rgb(167, 167, 167));
    field_->setReturnKeyType(ReturnKeyType::Done);
    toolBar_->addSubview(field_);
    auto send = BaseButton::initBaseBtn(Image::named("btn_send"), Image::named("btn_send_pre"), "发表", Color::black(),
                                        Font::system(15));
    send->setFrame({240, 10, 70, 30});
    send->setSignal(SEND());
    toolBar_->addSubview(send);
}

// The text typed stays from one opening to the next; only a scroll of the list clears it.
void PublicInfoView::showToolBar()
{
    if (!toolBar_) buildToolBar();
    toolBar_->setHidden(false);
    field_->becomeFirstResponder();
    addSubview(toolBar_);
}

void PublicInfoView::keyboardWillChangeFrame(const Notice& notice)
{
    if (!toolBar_ || !MainScreen::isPhone()) return;
    const double top = std::min(Keyboard::endFrame(notice).y, MainScreen::height());
    std::weak_ptr<View> weakBar = toolBar_;
    Animation::run(kKeyboardFollow, [weakBar, top] {
        if (auto bar = weakBar.lock()) bar->setOrigin({bar->frame().x, top - kBarHeight - kPaneTop});
    });
}

void PublicInfoView::showFaces()
{
    View& mainView = *MainBoard::sharedInstance()->view();
    if (!faceChooseView_) {
        faceChooseView_ = make<FaceSelectView>(
            Rect{0, mainView.height() - kPickerHeight, mainView.width(), kPickerHeight});
        faceChooseView_->setMainCtrl(this);
        faceChooseView_->loadContent();
    }
    // The keyboard's hide moves the bar first; the bar then settles above the picker.
    if (field_) field_->resignFirstResponder();
    faceChooseView_->setHidden(false);
    mainView.addSubview(faceChooseView_);
    if (toolBar_) toolBar_->setOrigin({toolBar_->frame().x, faceChooseView_->frame().y - kBarHeight - kPaneTop});
}

void PublicInfoView::handleUISignal_SignalTextView(UISignal& signal)
{
    if (signal.is(SignalTextView::WILL_ACTIVE()) && faceChooseView_) faceChooseView_->setHidden(true);
}

void PublicInfoView::chooseFace(const std::string& token)
{
    if (field_) FaceInput::appendFace(*field_, token);
}

void PublicInfoView::delFace()
{
    if (field_) FaceInput::deleteFace(*field_);
}

void PublicInfoView::sendComment()
{
    if (!field_) return;
    const std::string text = field_->text();
    if (BlankText::isBlank(text)) {
        ToastCenter::shared().showMessage("请输入评论内容");
        return;
    }
    field_->resignFirstResponder();
    if (faceChooseView_) faceChooseView_->setHidden(true);
    toolBar_->setHidden(true);
    ServerRequest::signedIn(this, kCommentPath)
        .field("content", text)
        .field("publicOrgId", dictSelPublicInfo_["publicOrgId"])
        .field("publicOrgMsgId", dictSelPublicInfo_["id"])
        .send(kTagComment);
}

void PublicInfoView::closeBar()
{
    if (!toolBar_) return;
    toolBar_->setHidden(true);
    field_->setText("");
    field_->resignFirstResponder();
    if (faceChooseView_) faceChooseView_->setHidden(true);
}

void PublicInfoView::scrollViewDidScroll(ScrollView&) { closeBar(); }
