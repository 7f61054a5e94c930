/*
 * Runs the form for applying for a public account, from picking a logo to sending the request. The
 * form is built by loadContent(), and taps turn into CreateAccountView signals. LOGO asks for a
 * source, while CAMERA and LOCAL present a picker whose result is fitted and kept in imgTemp_.
 * DONE checks the trimmed fields and the logo, then uploads the logo through PostImage. Its
 * success callback sends the create request tagged kTagCreate, and handleRequest reads the reply:
 * an accepted one clears the form and pushes the success board.
 */
#include "public/CreateAccountView.h"

#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BlankText.h"
#include "core/DataUtils.h"
#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "public/LogoPicking.h"
#include "public/PublicCreateSuccessBoard.h"

using namespace platform;

namespace {

// A body that is no reply is alerted like a lost connection; a refusal shows the server's
// words, except for 2, which passes in silence.
const ReplyHandler::Rules kCreateAccountReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                                   ReplyHandler::Rules::Pass110::Never,
                                                   ReplyHandler::Rules::FailureTip::Failure};

}  // namespace

// Routes signals from this pane, its text field and its text view to their handlers.
const ClassInfo& CreateAccountView::classInfo()
{
    static const ClassInfo info("CreateAccountView", &PublicPane::classInfo(),
                                {
                                    handler("CreateAccountView", &CreateAccountView::handleUISignal_CreateAccountView),
                                    handler("SignalTextField", &CreateAccountView::handleUISignal_SignalTextField),
                                    handler("SignalTextView", &CreateAccountView::handleUISignal_SignalTextView),
                                });
    return info;
}

std::string CreateAccountView::DONE() { return signalName("CreateAccountView", "DONE"); }
std::string CreateAccountView::LOGO() { return signalName("CreateAccountView", "LOGO"); }
std::string CreateAccountView::CAMERA() { return signalName("CreateAccountView", "CAMERA"); }
std::string CreateAccountView::LOCAL() { return signalName("CreateAccountView", "LOCAL"); }
std::string CreateAccountView::HIDE() { return signalName("CreateAccountView", "HIDE"); }

// Non-owning; logo_ keeps the view alive.
ImageView* CreateAccountView::logo() const { return logo_.get(); }

// ---- the form ----

void CreateAccountView::loadContent()
{
    // Taps on the pane and on its scroll view both send HIDE, so tapping outside the inputs closes
    // the keyboard.
    setTapSignal(HIDE());
    myScrollView_ = make<SignalScrollView>(bounds());
    myScrollView_->setTapSignal(HIDE());
    addSubview(myScrollView_);
    // The avatar view shows the placeholder picture until a logo is picked.
    logo_ = AvatarView::initFrame({50, 15, 80, 80}, Image::named("create_logo"), Color::clear());
    logo_->setTapSignal(LOGO());
    myScrollView_->addSubview(logo_);
    // Placed 10 points right of the logo and 10 below its top.
    auto explanation = myScrollView_->addSubview(
        make<ImageView>(Rect{logo_->frame().maxX() + 10, logo_->frame().y + 10, 151, 59}));
    explanation->setImageNamed("create_description");
    const char* captions[] = {"取名", "简介"};
    for (int i = 0; i < 2; ++i) {
        // Captions at y 115 and 165 line up with the field (at 113) and the text view below it.
        auto caption = myScrollView_->addSubview(make<Label>(Rect{0, 115.0 + 50 * i, 52, 38}));
        caption->setText(captions[i]);
        caption->setFont(Font::system(16));
        caption->setTextColor(Color::black());
    }
    buildInputs(115);
}

void CreateAccountView::buildInputs(double top)
{
    field_ = make<SignalTextField>(Rect{52, top - 2, 255, 40});
    field_->setBackground(Image::named("create_textfield"));
    field_->setFont(Font::system(14));
    // A 10-wide blank left view insets the typed text from the field's edge.
    field_->setLeftView(make<View>(Rect{0, 0, 10, 40}), ViewMode::Always);
    field_->setClearButtonMode(ViewMode::Always);
    field_->setPlaceholder("取名别太长，别超过十二字");
    field_->setReturnKeyType(ReturnKeyType::Done);
    myScrollView_->addSubview(field_);
    // Starts 15 below the field: 113 + 40 + 15 = 168.
    textView_ = make<SignalTextView>(Rect{field_->frame().x, field_->frame().maxY() + 15, 255, 90});
    textView_->setBackgroundColor(Color::white());
    textView_->setBorderWidth(0.5);
    textView_->setBorderColor(Color::rgb(190, 190, 190));
    textView_->setCornerRadius(5);
    textView_->setFont(Font::system(14));
    textView_->setReturnKeyType(ReturnKeyType::Done);
    textView_->setPlaceholder("简短的说明，别超过五十字");
    myScrollView_->addSubview(textView_);
    auto done = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "完成", Color::white(), Font::boldSystem(15));
    // Again 15 below: 168 + 90 + 15 = 273.
    done->setFrame({field_->frame().x, textView_->frame().maxY() + 15, 256, 40});
    done->setSignal(DONE());
    myScrollView_->addSubview(done);
}

void CreateAccountView::clearContent()
{
    textView_->setText("");
    field_->setText("");
    imgTemp_ = nullptr;
    // A null picture puts the logo view back to its empty state.
    LogoPicking::show(*logo_, nullptr);
}

// ---- signals ----

void CreateAccountView::handleUISignal_CreateAccountView(UISignal& signal)
{
    if (signal.is(DONE())) {
        apply();
    } else if (signal.is(LOGO())) {
        // The chooser answers with CAMERA or LOCAL, handled further down in this method.
        LogoPicking::askSource(this, CAMERA(), LOCAL());
    } else if (signal.is(CAMERA())) {
        presentPicker(ImagePicker::Source::Camera);
    } else if (signal.is(LOCAL())) {
        presentPicker(ImagePicker::Source::PhotoLibrary);
    } else if (signal.is(HIDE())) {
        hideKeyboard();
    }
}

// The form stays where editing moved it.
void CreateAccountView::handleUISignal_SignalTextField(UISignal& signal)
{
    // Scrolls the form up by 80 for the field and by 120 for the text view, and leaves it there
    // when editing ends.
    if (signal.is(SignalTextField::WILL_ACTIVE()))
        myScrollView_->setContentOffset({0, 80}, true);
    else if (signal.is(SignalTextField::RETURN()))
        field_->resignFirstResponder();
}

void CreateAccountView::handleUISignal_SignalTextView(UISignal& signal)
{
    if (signal.is(SignalTextView::WILL_ACTIVE()))
        myScrollView_->setContentOffset({0, 120}, true);
    else if (signal.is(SignalTextView::RETURN()))
        textView_->resignFirstResponder();
}

void CreateAccountView::apply()
{
    // The checks run on trimmed copies, so a name of only spaces counts as empty.
    const std::string name = BlankText::trimmed(field_->text());
    const std::string intro = BlankText::trimmed(textView_->text());
    const char* refusal = nullptr;
    if (name.empty())
        refusal = "请输入公众号名称";
    else if (intro.empty())
        refusal = "请输入公众号简介";
    else if (utf16Length(name) > kMaxName)
        refusal = "公众号名字不能超过12个字符";
    else if (utf16Length(intro) > kMaxIntro)
        refusal = "公众号介绍不能超出50个字符";
    else if (!imgTemp_)
        refusal = "请选择上传公众号logo";
    // Only the first failing check is shown, in the order above.
    if (refusal) {
        ToastCenter::shared().showMessage(refusal);
        return;
    }
    // The logo goes up first; the create request is sent from uploadImageSuccess once its address
    // is known.
    postImage_ = PostImage::create();
    postImage_->setType(LogoPicking::kLogoType);
    postImage_->setMainCtrl(this);
    postImage_->setArrayImages({imgTemp_});
    postImage_->postImages();
    ToastCenter::shared().showLoading("正在创建");
}

void CreateAccountView::uploadImageSuccess(const Value& arrayPicInfo)
{
    // The name and introduction are sent as they stand in the fields, and the logo is the URL of
    // the first uploaded picture.
    ServerRequest::signedIn(this, kCreatePath)
        .field("name", field_->text())
        .field("description", textView_->text())
        .field("picUrl", arrayPicInfo.at(0)["url"])
        .send(kTagCreate);
}

void CreateAccountView::uploadImageFailed()
{
    // The loading tip is dismissed and the form keeps its contents.
    debugLog("account logo not uploaded\n");
    ReplyHandler::dismissTip();
}

void CreateAccountView::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kCreateAccountReplyRules);
    // The tag tells this reply apart from other requests owned by this view.
    if (reply.succeeded() && request.tag() == kTagCreate) {
        clearContent();
        Navigation::pushOnMain(make<PublicCreateSuccessBoard>(), true);
    } else if (reply.outcome == ReplyHandler::Outcome::ServerFailed && reply.envelope.status() == 1) {
        clearContent();
    }
}

// ---- the logo ----

PixelImageRef CreateAccountView::scaleImage(const PixelImageRef& image, float factor)
{
    return DataUtils::scaleImage(image, factor);
}

void CreateAccountView::presentPicker(ImagePicker::Source source)
{
    Navigation::presentOverMain(LogoPicking::picker(source, this), true);
}

// The picker offers no cropping: the picture picked is the edited one.
void CreateAccountView::imagePickerDidFinishPicking(ImagePicker&, const PixelImageRef& original)
{
    PixelImageRef picture = original;
    // Scaled only when LogoPicking says the picture needs fitting, by the factor it computes.
    if (LogoPicking::needsFit(picture)) picture = scaleImage(picture, LogoPicking::fitFactor(picture));
    Navigation::dismissOverMain(true);
    // The picker closes first; an empty or missing picture leaves the previous logo in place.
    if (!picture || picture->isEmpty()) return;
    imgTemp_ = picture;
    LogoPicking::show(*logo_, picture);
}

// Cancelling only closes the picker; the form and any chosen logo stay.
void CreateAccountView::imagePickerDidCancel(ImagePicker&) { Navigation::dismissOverMain(true); }
