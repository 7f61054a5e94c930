/*
 * Shows the user's own avatar, nickname and details, and replaces the avatar. A tap on the avatar
 * raises AVATAR, which opens an action sheet whose two choices raise CAMERA and LOCAL; each
 * presents an image picker with this board as its delegate. The picked photo, scaled down to
 * kMaxWidth when wider, is kept in imgTemp_ and shown over the avatar. DONE hands it to a
 * PostImage; the upload callbacks clear uploading_, and success patches the own record's picUrl
 * and pops the board.
 */
#include "messaging/UserInfoBoard.h"

#include "core/AvatarView.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "core/OwnUserRecord.h"
#include "platform/base/Log.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PixelImageView.h"
#include "platform/ui/SignalActionSheet.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"
#include "views/PlaybackController/PlayViewController.h"

using namespace platform;

namespace {

// The panel starts 66 points down, below the avatar row. It is 42 points tall for a teacher's one
// row, or 75 for a student's two.
constexpr double kInfoPanelTop = 66, kTeacherPanel = 42, kStudentPanel = 75;

}  // namespace

UserInfoBoard::UserInfoBoard() = default;
UserInfoBoard::~UserInfoBoard() = default;

const ClassInfo& UserInfoBoard::classInfo()
{
    static const ClassInfo info("UserInfoBoard", &BaseBoard::classInfo(),
                                {
                                    handler("UserInfoBoard", &UserInfoBoard::handleUISignal_UserInfoBoard),
                                    handler("ScreenBoard", &UserInfoBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

std::string UserInfoBoard::AVATAR() { return signalName("UserInfoBoard", "AVATAR"); }
std::string UserInfoBoard::CAMERA() { return signalName("UserInfoBoard", "CAMERA"); }
std::string UserInfoBoard::LOCAL() { return signalName("UserInfoBoard", "LOCAL"); }
std::string UserInfoBoard::DONE() { return signalName("UserInfoBoard", "DONE"); }

void UserInfoBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("我的");
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void UserInfoBoard::handleUISignal_UserInfoBoard(UISignal& signal)
{
    if (signal.is(AVATAR()))
        askSource();
    else if (signal.is(CAMERA()))
        presentPicker(ImagePicker::Source::Camera);
    else if (signal.is(LOCAL()))
        presentPicker(ImagePicker::Source::PhotoLibrary);
    else if (signal.is(DONE()))
        upload();
}

void UserInfoBoard::loadContent()
{
    Value record = LoginStore::ownRecord();
    bool teacher = LoginStore::isTeacher();

    avatar_ = AvatarView::initFrame({20, 10, 40, 40}, Image::named("demo_icon1"), Color::clear());
    setImageWithURL(*avatar_, record["picUrl"].toText(), "default_avatar");
    avatar_->setTapSignal(AVATAR());
    picked_ = make<PixelImageView>(avatar_->bounds());
    // The picked-photo layer covers the avatar's bounds and stays hidden until a photo is picked,
    // so the URL image shows until then.
    picked_->setHidden(true);
    avatar_->addSubview(picked_);
    view()->addSubview(avatar_);

    Rect a = avatar_->frame();
    labelName_ = BaseLabel::initLabel(record["nickName"].toText(), Font::system(15), Color::black(), TextAlignment::Left);
    labelName_->setFrame({a.maxX() + 20, a.y, 200, 25});
    view()->addSubview(labelName_);
    auto hint = BaseLabel::initLabel("点击头像可修改", Font::system(13), Color::rgb(151, 151, 151), TextAlignment::Left);
    hint->setFrame({labelName_->frame().x, labelName_->frame().maxY() - 5, 200, 20});
    view()->addSubview(hint);

    panel_ = make<ImageView>(Image::named("info_bg")->stretchable(0, 10));
    panel_->setFrame({0, kInfoPanelTop, view()->width(), teacher ? kTeacherPanel : kStudentPanel});
    view()->addSubview(panel_);
    addInfoRows(teacher, record);

    btn_ = BaseButton::initBaseBtn(Image::named("btn_green"), Image::named("btn_green_pre"), "确 定", Color::white(),
                                   Font::boldSystem(22));
    // The panel's height decides where the button sits: its top is 66 + 42 + 30 = 138 for a
    // teacher and 66 + 75 + 30 = 171 for a student.
    btn_->setFrame({10, panel_->frame().maxY() + 30, 300, 40});
    btn_->setSignal(DONE());
    view()->addSubview(btn_);
}

// A teacher sees the department alone, filling the panel's height.
void UserInfoBoard::addInfoRows(bool teacher, const Value& record)
{
    const char* titles[] = {"院系", "学号"};
    const char* fields[] = {"academyName", "studentNo"};
    for (int i = 0; i < 2; ++i) {
        // Student rows sit at y 10 and 36, each 24 tall, ending at 60 inside the 75-point panel.
        // Both of a teacher's rows take the whole panel height.
        Rect titleFrame = teacher ? Rect{25, 0, 200, kTeacherPanel} : Rect{25, 10.0 + 26 * i, 200, 24};
        auto title = BaseLabel::initLabel(titles[i], Font::system(14), Color::rgb(40, 40, 40), TextAlignment::Left);
        title->setFrame(titleFrame);
        auto value = BaseLabel::initLabel(record[fields[i]].toText(), Font::system(14), Color::rgb(118, 118, 118),
                                          TextAlignment::Left);
        value->setFrame({80, titleFrame.y, 200, titleFrame.height});
        // Both rows are still built for a teacher; only the student-number pair is hidden.
        bool hidden = teacher && i == 1;
        title->setHidden(hidden);
        value->setHidden(hidden);
        panel_->addSubview(title);
        panel_->addSubview(value);
    }
}

void UserInfoBoard::askSource()
{
    auto sheet = make<SignalActionSheet>("请选择操作");
    sheet->addButton("拍照", CAMERA());
    sheet->addButton("从相册选择", LOCAL());
    sheet->addCancelButton("取消");
    sheet->showIn(view());
}

void UserInfoBoard::presentPicker(ImagePicker::Source source)
{
    auto picker = make<ImagePicker>();
    picker->setSourceType(source);
    picker->setDelegate(this);
    present(picker, true);
}

// The picker offers no cropping: the picture picked is the edited one.
void UserInfoBoard::imagePickerDidFinishPicking(ImagePicker&, const PixelImageRef& original)
{
    PixelImageRef photo = original;
    // Wider photos are scaled by kMaxWidth / width, so a photo twice kMaxWidth wide is halved;
    // narrower ones stay as taken.
    if (photo && photo->width() > kMaxWidth)
        photo = DataUtils::scaleImage(photo, static_cast<float>(kMaxWidth) / static_cast<float>(photo->width()));
    dismiss(true);
    // A missing or empty photo leaves imgTemp_, and the picture from any earlier pick, unchanged.
    if (!photo || photo->isEmpty()) return;
    imgTemp_ = photo;
    picked_->setPixels(photo);
    picked_->setHidden(false);
}

void UserInfoBoard::imagePickerDidCancel(ImagePicker&) { dismiss(true); }

void UserInfoBoard::upload()
{
    if (!imgTemp_) {
        ToastCenter::shared().showMessage("请选择用户头像");
        return;
    }
    // One upload at a time: "确 定" while it runs does nothing.
    if (uploading_) return;
    uploading_ = true;
    // One PostImage is made on the first upload and reused for later ones.
    if (!postImage_) postImage_ = PostImage::create();
    postImage_->setType(kAvatarType);
    postImage_->setMainCtrl(this);
    postImage_->setArrayImages({imgTemp_});
    postImage_->postImages();
}

void UserInfoBoard::uploadImageSuccess(const Value& arrayPicInfo)
{
    uploading_ = false;
    ToastCenter::shared().showMessage("更新成功");
    // Only the first returned picture's url is stored, under the same picUrl key that loadContent
    // reads the avatar from.
    OwnUserRecord::patch("picUrl", arrayPicInfo.at(0)["url"]);
    if (auto* s = stack()) s->pop(true);
}

void UserInfoBoard::uploadImageFailed()
{
    uploading_ = false;
    // No toast is shown on failure; clearing uploading_ lets another press of the button retry.
    debugLog("avatar not uploaded\n");
}

void UserInfoBoard::btn()
{
    // Presents a player over this board, playing PlayViewController's sample stream address.
    auto player = PlayViewController::initWithContentURL(PlayViewController::sampleStreamAddress());
    present(player, true);
}
