/*
 * A screen for posting a message to one public account. loadContent stacks the text panel, the
 * photo panel and the publish button. Button, tap, NaviBar and text-view signals reach the
 * handlers registered in classInfo, which add or delete photos, show or hide the emoji picker, or
 * post. Blank text is refused. With photos, PostImage uploads them first and uploadImageSuccess
 * posts the message naming their ids; without photos the message is posted at once. A successful
 * reply pops the screen and posts "newPublicInfo".
 */
#include "public/PublishBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/BlankText.h"
#include "core/PhotoStrip.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/FaceInput.h"
#include "core/FaceSelectView.h"
#include "platform/base/Log.h"
#include "platform/base/NoticeCenter.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "public/LogoPicking.h"

using namespace platform;

namespace {

// This one grey is shared by both panel borders and the divider under the photo header.
const Color kBorder = Color::rgb(212, 212, 212);
// A body that is no reply is alerted like a lost connection; refusals pass in silence.
const ReplyHandler::Rules kPublishSilentRefusals{ReplyHandler::Rules::OnFailure::Alert,
                                                 ReplyHandler::Rules::Pass110::Never,
                                                 ReplyHandler::Rules::FailureTip::None};

}  // namespace

const ClassInfo& PublishBoard::classInfo()
{
    // Signals are routed by the class name of their source to the handler listed for it. The
    // lookup chains up through BaseBoard.
    static const ClassInfo info("PublishBoard", &BaseBoard::classInfo(),
                                {
                                    handler("PublishBoard", &PublishBoard::handleUISignal_PublishBoard),
                                    handler("ScreenBoard", &PublishBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &PublishBoard::handleUISignal_NaviBar),
                                    handler("SignalTextView", &PublishBoard::handleUISignal_SignalTextView),
                                });
    return info;
}

std::string PublishBoard::ADD() { return signalName("PublishBoard", "ADD"); }
std::string PublishBoard::POST() { return signalName("PublishBoard", "POST"); }
std::string PublishBoard::DEL() { return signalName("PublishBoard", "DEL"); }
std::string PublishBoard::HIDE() { return signalName("PublishBoard", "HIDE"); }
std::string PublishBoard::FACE() { return signalName("PublishBoard", "FACE"); }

void PublishBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // On creation, the system navigation bar is hidden in favour of the board's own NaviBar, with
    // a back button and a "完成" (done) button. On WILL_APPEAR the system bar is shown again.
    if (signal.is(CREATE_VIEWS())) {
        showNavigationBar(false);
        showNaviBar();
        showBackBtn();
        showBarButton(BarSide::Right, BarButton::titled("完成"));
        loadContent();
        setTitle("发布");
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void PublishBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        // The right bar button posts exactly as the publish button does.
        if (stack()) stack()->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        post();
    }
}

// ---- the content ----

void PublishBoard::loadContent()
{
    // A tap on the background sends HIDE, which drops both the keyboard and the emoji picker.
    view()->setTapSignal(HIDE());
    // The photo panel sits 20 points below the text panel, at y 140. It must be built before the
    // button because the button's frame reads vi_.
    loadPhotoPanel(loadTextPanel() + 20);
    auto publish = BaseButton::initBaseBtn(Image::named("btn_green"), Image::named("btn_green_pre"), "发 布", Color::white(),
                                           Font::boldSystem(22));
    publish->setFrame({vi_->frame().x, vi_->frame().maxY() + 30, 300, 40});
    publish->setSignal(POST());
    view()->addSubview(publish);
    // This fills the strip with whatever photos are already held, which is none on a first build.
    reloadImages();
}

// The bottom of the text panel.
double PublishBoard::loadTextPanel()
{
    // The panel is 110 tall: a 75-point text view on top and a 34-point strip below it, inset by 1
    // point inside the border.
    auto panel = view()->addSubview(make<View>(Rect{10, 10, 300, 110}));
    panel->setBackgroundColor(Color::white());
    panel->setBorderWidth(1);
    panel->setBorderColor(kBorder);
    textView_ = make<SignalTextView>(Rect{0, 0, panel->width(), 75});
    textView_->setFont(Font::system(16));
    textView_->setBackgroundColor(Color::white());
    textView_->setPlaceholder("发布您的信息");
    textView_->setReturnKeyType(ReturnKeyType::Done);
    panel->addSubview(textView_);
    const double top = textView_->frame().maxY();
    auto strip = panel->addSubview(make<View>(Rect{1, top, panel->width() - 2, panel->height() - top - 1}));
    strip->setBackgroundColor(Color::rgb(225, 225, 225));
    auto face = BaseButton::initBaseBtn(Image::named("face"), nullptr);
    // The emoji button is a square as tall as the strip, so 34 by 34.
    face->setFrame({0, 0, strip->height(), strip->height()});
    face->setSignal(FACE());
    strip->addSubview(face);
    // This returns the panel's bottom, 10 + 110 = 120.
    return panel->frame().maxY();
}

void PublishBoard::loadPhotoPanel(double top)
{
    vi_ = view()->addSubview(make<View>(Rect{10, top, 300, 125}));
    vi_->setBackgroundColor(Color::white());
    vi_->setBorderWidth(1);
    vi_->setBorderColor(kBorder);
    vi_->setUserInteractionEnabled(true);
    // A hairline divider sits just under the 45-point header row.
    auto line = vi_->addSubview(make<View>(Rect{0, 44.5, vi_->width(), 0.5}));
    line->setBackgroundColor(kBorder);
    auto add = vi_->addSubview(make<SignalButton>(Rect{0, 0, 45, 45}));
    add->setImageNamed("post_add_btn");
    add->setSignal(ADD());
    auto label = BaseLabel::initLabel("上传照片", Font::system(20), Color::black(), TextAlignment::Left);
    label->setFrame({add->frame().maxX() + 15, 0, 200, 45});
    // The label also sends ADD, so the whole header row adds a photo.
    label->setTapSignal(ADD());
    vi_->addSubview(label);
    const double stripTop = label->frame().maxY();
    // The scrolling strip fills the space under the header, 125 - 45 = 80 tall, inset 1 point from
    // each side.
    scrollVPhoto_ = vi_->addSubview(make<ScrollView>(Rect{1, stripTop, vi_->width() - 2, vi_->height() - stripTop}));
}

void PublishBoard::reloadImages()
{
    // This does nothing until loadPhotoPanel has created the strip.
    if (scrollVPhoto_) PhotoStrip::rebuild(*scrollVPhoto_, arrayImages_, DEL());
}

// ---- signals ----

void PublishBoard::handleUISignal_PublishBoard(UISignal& signal)
{
    if (signal.is(ADD())) {
        addPhoto();
    } else if (signal.is(POST())) {
        post();
    } else if (signal.is(DEL())) {
        // The tapped delete control is mapped back to a photo index. A negative index means no
        // match, and nothing is removed.
        int index = PhotoStrip::indexOf(dynamic_cast<View*>(signal.source()), arrayImages_.size());
        if (index >= 0) {
            arrayImages_.erase(arrayImages_.begin() + index);
            reloadImages();
        }
    } else if (signal.is(HIDE())) {
        textView_->resignFirstResponder();
        hideFaces();
    } else if (signal.is(FACE())) {
        showFaces();
    }
}

void PublishBoard::handleUISignal_SignalTextView(UISignal& signal)
{
    // Activating the text view hides the emoji picker. Return only dismisses the keyboard.
    if (signal.is(SignalTextView::WILL_ACTIVE()))
        hideFaces();
    else if (signal.is(SignalTextView::RETURN()))
        textView_->resignFirstResponder();
}

// ---- photos ----

void PublishBoard::addPhoto()
{
    // The keyboard is dropped even when the limit then refuses the photo.
    textView_->resignFirstResponder();
    if (arrayImages_.size() >= kMaxPhotos) {
        ToastCenter::shared().showMessage("您最多可以同时上传9张照片");
        return;
    }
    // This board is the picker's delegate, and both picker callbacks below dismiss it.
    present(LogoPicking::picker(ImagePicker::Source::PhotoLibrary, this), true);
}

void PublishBoard::imagePickerDidFinishPicking(ImagePicker&, const PixelImageRef& original)
{
    // PhotoStrip updates the held list, then the strip is rebuilt from it.
    PhotoStrip::addPicked(arrayImages_, original);
    reloadImages();
    dismiss(true);
}

void PublishBoard::imagePickerDidCancel(ImagePicker&) { dismiss(true); }

// ---- emoji ----

void PublishBoard::showFaces()
{
    // The picker is built once and reused. setMainCtrl sends chosen faces back to chooseFace and
    // delFace. On a 568-point screen it sits at y 568 - 64 - 160 = 344.
    if (!faceChooseView_) {
        // By the screen's size: the view is only the area below the bars once placed under them.
        faceChooseView_ = make<FaceSelectView>(
            Rect{0, MainScreen::height() - kBarsAbove - kPickerHeight, MainScreen::width(), kPickerHeight});
        faceChooseView_->setMainCtrl(this);
        faceChooseView_->loadContent();
    }
    textView_->resignFirstResponder();
    faceChooseView_->setHidden(false);
    view()->addSubview(faceChooseView_);
}

void PublishBoard::hideFaces()
{
    if (faceChooseView_) faceChooseView_->setHidden(true);
}

// The chosen face's token goes into the text view through FaceInput.
void PublishBoard::chooseFace(const std::string& token) { FaceInput::appendFace(*textView_, token); }

void PublishBoard::delFace() { FaceInput::deleteFace(*textView_); }

// ---- posting ----

void PublishBoard::post()
{
    // Text made only of blanks counts as empty, and nothing is sent.
    if (BlankText::isBlank(textView_->text())) {
        ToastCenter::shared().showMessage("请输入您的信息");
        return;
    }
    if (arrayImages_.empty())
        postPublicMsg(std::nullopt);
    else
        postImages();
    // The loading tip is shown on both paths.
    ToastCenter::shared().showLoading("正在发布");
}

// Every run uploads the photos the strip holds now, from the first.
void PublishBoard::postImages()
{
    // PostImage is created once. Each run hands it the type, this delegate and the current photo
    // list.
    if (!postImage_) postImage_ = PostImage::create();
    postImage_->setType(kPictureType);
    postImage_->setMainCtrl(this);
    postImage_->setArrayImages(arrayImages_);
    postImage_->postImages();
}

void PublishBoard::uploadImageSuccess(const Value& arrayPicInfo)
{
    std::string picIds;
    // Ids are joined with a trailing comma, so ids 11 and 12 become "11,12,".
    for (size_t i = 0; i < arrayPicInfo.count(); ++i) picIds += arrayPicInfo.at(i)["id"].toText() + ",";
    postPublicMsg(picIds);
}

void PublishBoard::uploadImageFailed()
{
    debugLog("post pictures not uploaded\n");
    // A failed upload sends no message. It only clears the loading tip, so the user can post
    // again.
    ReplyHandler::dismissTip();
}

void PublishBoard::postPublicMsg(const std::optional<std::string>& picIds)
{
    // The request is owned by this board, so its reply arrives in handleRequest. The account id
    // comes from the record given to setDictPublic.
    ServerRequest request = ServerRequest::signedIn(this, kPostPath);
    request.field("publicOrgId", dictPublic_["id"]).field("content", textView_->text());
    if (picIds) request.field("picIds", *picIds);
    request.send(kTagPost);
}

void PublishBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kPublishSilentRefusals);
    // Only a successful reply to the post tag closes the screen.
    if (!reply.succeeded() || request.tag() != kTagPost) return;
    ToastCenter::shared().showMessage("发布成功");
    if (stack()) stack()->pop(true);
    textView_->resignFirstResponder();
    hideFaces();
    // The notice lets the accounts' feed reload with the new message.
    NoticeCenter::shared().post("newPublicInfo");
}
