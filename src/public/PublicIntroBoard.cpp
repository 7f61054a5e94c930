/*
 * Builds and drives the screen for one public account. On creation it either builds the page at
 * once from the record it was handed, or first asks the server for the record by id and builds
 * when the reply arrives. Whether the user owns the account, read from the record, decides the
 * mode: the owner gets editable name and introduction and a tappable logo, while everyone else
 * gets read-only texts and a follow or unfollow button. Follow, unfollow and update share the
 * buttonBusy_ guard, which handleRequest releases once their reply settles. A picked logo is
 * scaled if needed and uploaded through PostImage, whose callbacks update the record and the
 * avatar.
 */
#include "public/PublicIntroBoard.h"

#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/BlankText.h"
#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "public/LogoPicking.h"
#include "public/SchoolPublicCell.h"

using namespace platform;

namespace {

// Grey shared by the separator under the avatar and the borders of the owner's inputs.
const Color kLine = Color::rgb(202, 202, 202);
// A body that is no reply is alerted like a lost connection; refusals pass in silence.
const ReplyHandler::Rules kSilentRefusals{ReplyHandler::Rules::OnFailure::Alert, ReplyHandler::Rules::Pass110::Never,
                                          ReplyHandler::Rules::FailureTip::None};

}  // namespace

// Maps each signal source name to its handler, with BaseBoard's info as the parent.
const ClassInfo& PublicIntroBoard::classInfo()
{
    static const ClassInfo info("PublicIntroBoard", &BaseBoard::classInfo(),
                                {
                                    handler("PublicIntroBoard", &PublicIntroBoard::handleUISignal_PublicIntroBoard),
                                    handler("ScreenBoard", &PublicIntroBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &PublicIntroBoard::handleUISignal_NaviBar),
                                });
    return info;
}

// Each name comes from this class's name and the given tag.
std::string PublicIntroBoard::ATTENTION() { return signalName("PublicIntroBoard", "ATTENTION"); }
std::string PublicIntroBoard::CANCEL() { return signalName("PublicIntroBoard", "CANCEL"); }
std::string PublicIntroBoard::UPDATE() { return signalName("PublicIntroBoard", "UPDATE"); }
std::string PublicIntroBoard::HIDE() { return signalName("PublicIntroBoard", "HIDE"); }
std::string PublicIntroBoard::LOGO() { return signalName("PublicIntroBoard", "LOGO"); }
std::string PublicIntroBoard::CAMERA() { return signalName("PublicIntroBoard", "CAMERA"); }
std::string PublicIntroBoard::LOCAL() { return signalName("PublicIntroBoard", "LOCAL"); }

ImageView* PublicIntroBoard::avatar() const { return avatar_.get(); }

void PublicIntroBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle(dictInfo_["name"].toText());
        // Opened with only an id, the title comes from whatever record was set, which may be
        // empty, and the page is built only when the info reply arrives.
        if (isInfoEnter_) {
            ToastCenter::shared().showMessage("正在加载");
            getPublicInfo();
        } else {
            loadContent();
        }
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void PublicIntroBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // Back pops this board only when it sits on a stack.
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}

// ---- the page ----

void PublicIntroBoard::loadContent()
{
    // A tap on the page background sends HIDE, which dismisses the keyboard.
    view()->setTapSignal(HIDE());
    // Ownership is read once here and decides every later branch of the page.
    isOwner_ = SchoolPublicCell::ownedByUser(dictInfo_);
    avatar_ = AvatarView::initFrame({10, 10, 40, 40}, Image::named("demo_icon1"), Color::clear());
    setImageWithURL(*avatar_, dictInfo_["picUrl"].toText(), "default_img");
    // Only the owner can tap the logo to replace it.
    if (isOwner_) avatar_->setTapSignal(LOGO());
    view()->addSubview(avatar_);
    // The separator sits 10 points under the 40-point avatar: y = 10 + 40 + 10 = 60, half a point
    // high.
    auto line = view()->addSubview(make<View>(Rect{avatar_->frame().x, avatar_->frame().maxY() + 10, 290, 0.5}));
    line->setBackgroundColor(kLine);
    auto label = BaseLabel::initLabel("社团简介", Font::system(13), Color::rgb(60, 60, 60), TextAlignment::Left);
    label->setFrame({line->frame().x, line->frame().maxY() + 13, 100, 15});
    view()->addSubview(label);
    // The title and UPDATE signal set here are the owner's; for others, makeFollowButton below
    // replaces both.
    btnDone_ = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, isOwner_ ? "确  定" : "取消关注", Color::white(),
                                       Font::boldSystem(22));
    btnDone_->setFrame({label->frame().x, 230, 300, 40});
    btnDone_->setSignal(UPDATE());
    view()->addSubview(btnDone_);
    // The name field starts right of the avatar: x = 10 + 40 + 20 = 70, y = 10 + 7 = 17.
    fieldName_ = make<SignalTextField>(Rect{avatar_->frame().maxX() + 20, avatar_->frame().y + 7, 230, 25});
    // The introduction lines up with the name field horizontally and with the label vertically, at
    // y = 60.5 + 13 = 73.5.
    textIntro_ = make<SignalTextView>(Rect{fieldName_->frame().x, label->frame().y, fieldName_->frame().width, 100});
    // buildInputs needs both inputs to exist first; it fills, styles and adds them.
    buildInputs();
    if (!isOwner_) {
        btnDone_->setBackgroundImageNamed("btn_yellow");
        makeFollowButton(dictInfo_["inPublicOrgStatus"].toBool());
        // For a record whose publicOrgType is 2, a non-owner gets no button at all.
        if (dictInfo_["publicOrgType"].toInt() == 2) btnDone_->setHidden(true);
    }
}

void PublicIntroBoard::buildInputs()
{
    fieldName_->setText(dictInfo_["name"].toText());
    fieldName_->setFont(Font::system(14));
    textIntro_->setText(dictInfo_["description"].toText());
    textIntro_->setFont(Font::system(14));
    if (isOwner_) {
        // Both inputs get the same white box with a thin grey border; the list holds them as View
        // because their types differ.
        for (View* input : {static_cast<View*>(fieldName_.get()), static_cast<View*>(textIntro_.get())}) {
            input->setBackgroundColor(Color::white());
            input->setBorderWidth(0.5);
            input->setBorderColor(kLine);
        }
        // An empty 6-point left view insets the name text from the border.
        fieldName_->setLeftView(make<View>(Rect{0, 0, 6, 25}), ViewMode::Always);
    } else {
        // For everyone else the texts are read-only.
        fieldName_->setUserInteractionEnabled(false);
        textIntro_->setUserInteractionEnabled(false);
    }
    view()->addSubview(fieldName_);
    view()->addSubview(textIntro_);
}

void PublicIntroBoard::makeFollowButton(bool following)
{
    // The follow state sets both title and signal, so the next tap sends the opposite request.
    btnDone_->setTitle(following ? "取消关注" : "关 注");
    btnDone_->setSignal(following ? CANCEL() : ATTENTION());
}

void PublicIntroBoard::getPublicInfo()
{
    // The reply comes back in handleRequest under kTagInfo, which leaves buttonBusy_ untouched.
    ServerRequest::signedIn(this, kInfoPath).field("publicOrgId", strPublicOrgId_).send(kTagInfo);
}

// ---- signals ----

void PublicIntroBoard::handleUISignal_PublicIntroBoard(UISignal& signal)
{
    if (signal.is(ATTENTION())) {
        sendFans("1", kTagFollow);
    } else if (signal.is(CANCEL())) {
        sendFans("2", kTagUnfollow);
    } else if (signal.is(UPDATE())) {
        update();
    } else if (signal.is(HIDE())) {
        hideKeyboard();
    } else if (signal.is(LOGO())) {
        // LOGO only asks for a source; CAMERA or LOCAL then presents the matching picker with this
        // board as delegate.
        LogoPicking::askSource(view(), CAMERA(), LOCAL());
    } else if (signal.is(CAMERA())) {
        present(LogoPicking::picker(ImagePicker::Source::Camera, this), true);
    } else if (signal.is(LOCAL())) {
        present(LogoPicking::picker(ImagePicker::Source::PhotoLibrary, this), true);
    }
}

void PublicIntroBoard::hideKeyboard()
{
    if (textIntro_) textIntro_->resignFirstResponder();
    if (fieldName_) fieldName_->resignFirstResponder();
}

void PublicIntroBoard::sendFans(const char* fansType, int tag)
{
    // Taps while a request is out are dropped; handleRequest clears the flag for every tag but
    // kTagInfo.
    if (buttonBusy_) return;
    buttonBusy_ = true;
    ServerRequest::signedIn(this, kFansPath)
        .field("fansType", fansType)
        .field("publicOrgId", dictInfo_["id"])
        .send(tag);
}

void PublicIntroBoard::update()
{
    if (buttonBusy_) return;
    // The checks use trimmed copies, while the request below sends the texts as typed.
    const std::string name = BlankText::trimmed(fieldName_->text());
    const std::string intro = BlankText::trimmed(textIntro_->text());
    const char* refusal = nullptr;
    // The first failing rule wins: empty name, empty introduction, name too long, introduction too
    // long. Lengths count UTF-16 units, so a 13-unit name is refused and a 12-unit one passes.
    if (name.empty())
        refusal = "社团名字不能为空";
    else if (intro.empty())
        refusal = "请输入社团介绍";
    else if (utf16Length(name) > kMaxName)
        refusal = "社团名字不能超过12个字符";
    else if (utf16Length(intro) > kMaxIntro)
        refusal = "社团介绍不能超出50个字符";
    if (refusal) {
        ToastCenter::shared().showMessage(refusal);
        return;
    }
    // The keyboard goes and the flag is set only after every check passes, so a refusal leaves the
    // button usable.
    hideKeyboard();
    buttonBusy_ = true;
    ServerRequest::signedIn(this, kUpdatePath)
        .field("name", fieldName_->text())
        .field("description", textIntro_->text())
        .field("publicOrgId", dictInfo_["id"])
        .send(kTagUpdate);
}

// ---- replies ----

void PublicIntroBoard::handleRequest(FormRequest& request)
{
    // Pending means the reply is not final yet, so the busy flag stays set.
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kSilentRefusals);
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // Any settled reply, failed or not, frees the button again.
    if (request.tag() != kTagInfo) buttonBusy_ = false;
    // Failures end here; kSilentRefusals shows no tip for refusals.
    if (!reply.succeeded()) return;
    switch (request.tag()) {
    case kTagUpdate:
        ToastCenter::shared().showMessage("更新成功");
        // A successful update leaves the screen.
        if (stack()) stack()->pop(true);
        break;
    case kTagFollow:
        ToastCenter::shared().showMessage("关注成功");
        makeFollowButton(true);
        break;
    case kTagUnfollow:
        ToastCenter::shared().showMessage("取消关注成功");
        makeFollowButton(false);
        break;
    case kTagInfo:
        // The record is replaced by a copy of the reply's result; the page is built only if it
        // does not exist yet, so a later info reply only retitles.
        dictInfo_ = reply.envelope.result().deepCopy();
        setTitle(dictInfo_["name"].toText());
        if (!btnDone_) loadContent();
        break;
    default: break;
    }
}

// ---- the logo ----

PixelImageRef PublicIntroBoard::scaleImage(const PixelImageRef& image, float factor)
{
    return DataUtils::scaleImage(image, factor);
}

// The picker offers no cropping: the picture picked is the edited one.
void PublicIntroBoard::imagePickerDidFinishPicking(ImagePicker&, const PixelImageRef& original)
{
    PixelImageRef picture = original;
    // An oversized picture is shrunk by LogoPicking's factor; the picker is dismissed before the
    // empty check, so an empty pick just closes it.
    if (LogoPicking::needsFit(picture)) picture = scaleImage(picture, LogoPicking::fitFactor(picture));
    dismiss(true);
    if (!picture || picture->isEmpty()) return;
    // Kept so the avatar can show it once the upload succeeds.
    imgTemp_ = picture;
    sendImage(picture);
}

void PublicIntroBoard::imagePickerDidCancel(ImagePicker&) { dismiss(true); }

void PublicIntroBoard::sendImage(const PixelImageRef& image)
{
    // Each pick makes a new PostImage; reassigning drops this board's hold on the earlier one.
    postImage_ = PostImage::create();
    postImage_->setType(LogoPicking::kLogoType);
    postImage_->setMainCtrl(this);
    postImage_->setDictInfo(dictInfo_);
    postImage_->setArrayImages({image});
    postImage_->postImages();
}

void PublicIntroBoard::uploadImageSuccess(const Value& arrayPicInfo)
{
    // Only the first uploaded picture's url is stored, in this screen's own copy of the record.
    dictInfo_.set("picUrl", arrayPicInfo.at(0)["url"]);
    if (avatar_) LogoPicking::show(*avatar_, imgTemp_);
}

// A failed upload only logs; the avatar keeps its old logo.
void PublicIntroBoard::uploadImageFailed() { debugLog("account logo not uploaded\n"); }
