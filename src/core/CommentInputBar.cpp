/*
 * Builds the comment bar and its emoji panel lazily and moves them as the keyboard and panel come
 * and go. build runs on the first show and fills bar_ and field_; openFaces fills faceChooseView_
 * on its first call. Every other method checks these members for null before using them, so it
 * does nothing before the bar exists. The bar's buttons only send the owner's signal names, and
 * the owner answers by calling openFaces, appendFace, deleteFace or commentToSend.
 * keyboardWillChangeFrame and openFaces both set the bar's vertical origin; the later call decides
 * where it ends up.
 */
#include "core/CommentInputBar.h"

#include "core/BaseButton.h"
#include "core/BlankText.h"
#include "core/FaceInput.h"
#include "core/FaceSelectView.h"
#include "platform/ui/Animation.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"

#include <algorithm>

using namespace platform;

namespace {

// The duration passed to Animation::run each time the bar follows the keyboard.
constexpr double kBarKeyboardFollow = 0.1;

}  // namespace

CommentInputBar::CommentInputBar(View& screenView, FaceSelectHost* host, std::string faceSignal, std::string sendSignal)
    : CommentInputBar(screenView, host, std::move(faceSignal), std::move(sendSignal), Placement{})
{
}

CommentInputBar::CommentInputBar(View& screenView, FaceSelectHost* host, std::string faceSignal, std::string sendSignal,
                                 Placement placement)
    : screenView_(screenView),
      host_(host),
      faceSignal_(std::move(faceSignal)),
      sendSignal_(std::move(sendSignal)),
      placement_(placement)
{
}

// The panel may lie over a view that outlives the owner's.
CommentInputBar::~CommentInputBar()
{
    // When the panel lies in the owner's own view it goes away with that view, so only a panel
    // over a separate host is taken off here.
    if (faceChooseView_ && placement_.panelHost) faceChooseView_->removeFromSuperview();
}

// A null panelHost in the placement means the owner's view.
View& CommentInputBar::panelHost() const { return placement_.panelHost ? *placement_.panelHost : screenView_; }

void CommentInputBar::build()
{
    double W = screenView_.width();
    // The bar spans the owner's view's width, but its children sit at fixed x positions: face
    // button 0–50, field 50–230, send 240–310.
    bar_ = make<View>(Rect{0, 0, W, kBarHeight});
    bar_->setBackgroundColor(Color::rgb(242, 242, 242));
    auto face = BaseButton::initBaseBtn(Image::named("face"), nullptr);
    face->setFrame({0, 0, 50, 50});
    face->setSignal(faceSignal_);
    bar_->addSubview(face);
    field_ = make<SignalTextView>(Rect{50, 10, 180, 30});
    field_->setPlaceholder("我也来说一句");
    field_->setFont(Font::system(14));
    field_->setBorderWidth(0.5);
    // Grey input also gets a Done return key; the white input gets a grey border instead.
    if (placement_.greyInput) {
        field_->setBackgroundColor(Color::rgb(167, 167, 167));
        field_->setReturnKeyType(ReturnKeyType::Done);
    } else {
        field_->setBackgroundColor(Color::white());
        field_->setBorderColor(Color::rgb(167, 167, 167));
    }
    bar_->addSubview(field_);
    auto send = BaseButton::initBaseBtn(Image::named("btn_send"), Image::named("btn_send_pre"), "发表", Color::black(),
                                        Font::system(15));
    send->setFrame({240, 10, 70, 30});
    send->setSignal(sendSignal_);
    bar_->addSubview(send);
}

void CommentInputBar::show()
{
    // The first show builds the bar, so field_ is never null below.
    if (!bar_) build();
    if (placement_.clearsOnShow) field_->setText("");
    bar_->setHidden(false);
    field_->becomeFirstResponder();
    screenView_.addSubview(bar_);
}

void CommentInputBar::hide()
{
    // Before the first show there is no bar or field to hide.
    if (!bar_) return;
    field_->resignFirstResponder();
    bar_->setHidden(true);
    hideFaces();
}

void CommentInputBar::hideFaces()
{
    if (faceChooseView_) faceChooseView_->setHidden(true);
}

void CommentInputBar::openFaces()
{
    View& host = panelHost();
    if (!faceChooseView_) {
        // Over the owner's own view the panel is placed by the screen's size: the view is only
        // as tall as the area below the bars once it is placed under them.
        double W = placement_.panelHost ? host.width() : MainScreen::width();
        double H = placement_.panelHost ? host.height() : MainScreen::height();
        // The panel's top is H minus the gap minus its 160 points. For example, with no panel host
        // on a 667-point screen and the default gap of 64, y = 667 − 64 − 160 = 443.
        faceChooseView_ = make<FaceSelectView>(Rect{0, H - placement_.panelBottomGap - kPanelHeight, W, kPanelHeight});
        faceChooseView_->setMainCtrl(host_);
        faceChooseView_->loadContent();
    }
    // The keyboard's hide moves the bar first; the bar then settles above the panel.
    if (field_) field_->resignFirstResponder();
    faceChooseView_->setHidden(false);
    host.addSubview(faceChooseView_);
    // The bar goes 50 points above the panel's top, less panelHostAbove. In the default case that
    // is 443 − 50 − 0 = 393, in the owner's coordinates.
    if (bar_)
        bar_->setOrigin({bar_->frame().x, faceChooseView_->frame().y - kBarHeight - placement_.panelHostAbove});
}

void CommentInputBar::appendFace(const std::string& token)
{
    if (field_) FaceInput::appendFace(*field_, token);
}

void CommentInputBar::deleteFace()
{
    if (field_) FaceInput::deleteFace(*field_);
}

std::optional<std::string> CommentInputBar::commentToSend()
{
    if (!field_) return std::nullopt;
    std::string text = field_->text();
    // A blank text keeps the bar open and shows a toast. Only a sendable text closes the bar
    // before it is returned.
    if (BlankText::isBlank(text)) {
        ToastCenter::shared().showMessage("请输入评论内容");
        return std::nullopt;
    }
    hide();
    return text;
}

void CommentInputBar::keyboardWillChangeFrame(const Notice& notice)
{
    // Only phones move the bar with the keyboard; before build there is no bar to move.
    if (!bar_ || !MainScreen::isPhone()) return;
    // The value is capped at the screen height, so a keyboard frame reported below the screen puts
    // the bar at the bottom. For example, a keyboard top of 409 with 64 above gives y = 409 − 50 −
    // 64 = 295; on a 667-point screen when hiding, 667 − 114 = 553.
    double top = std::min(Keyboard::endFrame(notice).y, MainScreen::height());
    const double above = placement_.barsAbove;
    // The animation holds only a weak pointer, so it does not keep the bar alive; if the bar is
    // gone by the time the animation runs, it does nothing.
    std::weak_ptr<View> weakBar = bar_;
    Animation::run(kBarKeyboardFollow, [weakBar, top, above] {
        if (auto bar = weakBar.lock()) bar->setOrigin({bar->frame().x, top - kBarHeight - above});
    });
}
