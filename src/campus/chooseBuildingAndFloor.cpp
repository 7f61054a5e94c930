/*
 * A panel for choosing a classroom in three steps: building, then floor, then classroom. Each step
 * is a field whose right-side button fires a signal. The handler clears that field and the ones
 * after it, then opens the matching list board in a box over the panel. The list calls back with
 * its choice, which fills the field and closes the box. A floor needs a building first, and a
 * classroom needs a floor first. DONE hands classroomId_ to the delegate, then clears the panel.
 */
#include "campus/chooseBuildingAndFloor.h"

#include "campus/ChooseClassroomBoard.h"
#include "campus/ChooseFloorBoard.h"
#include "campus/ChooseViewController.h"
#include "campus/chooseBtn.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

const Color kGreen = Color::rgb(0, 178, 56);
constexpr double kLeft = 10;
constexpr double kRowWidth = 240;
constexpr double kRowHeight = 40;
constexpr double kTitleHeight = 40;
constexpr double kGap = 10;
// Every list opens in this same 200×200 box.
const Rect kBoxFrame{30, 30, 200, 200};
// The captions' order matches field indices 0–2 and the signal order used in loadContent.
const char* const kCaptions[] = {"选择楼宇", "选择楼层", "选择教室"};

}  // namespace

const ClassInfo& chooseBuildingAndFloor::classInfo()
{
    static const ClassInfo info("chooseBuildingAndFloor", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &chooseBuildingAndFloor::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &chooseBuildingAndFloor::handleUISignal_NaviBar),
                                    handler("chooseBuildingAndFloor",
                                            &chooseBuildingAndFloor::handleUISignal_chooseBuildingAndFloor),
                                });
    return info;
}

std::string chooseBuildingAndFloor::DONE() { return signalName("chooseBuildingAndFloor", "DONE"); }
std::string chooseBuildingAndFloor::CHOOSE_BUILDING() { return signalName("chooseBuildingAndFloor", "CHOOSE_BUILDING"); }
std::string chooseBuildingAndFloor::CHOOSE_FLOOR() { return signalName("chooseBuildingAndFloor", "CHOOSE_FLOOR"); }
std::string chooseBuildingAndFloor::CHOOSE_CLASSROOM()
{
    return signalName("chooseBuildingAndFloor", "CHOOSE_CLASSROOM");
}

void chooseBuildingAndFloor::setDeledate(chooseBuildingAndFloorDeledate* delegate)
{
    // The delegate is held weakly, so once it is gone, sureBtnClick finds none and does nothing.
    delegate_ = WeakRef<chooseBuildingAndFloorDeledate>(delegate);
}

void chooseBuildingAndFloor::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (!signal.is(CREATE_VIEWS())) return;
    view()->setUserInteractionEnabled(true);
    loadContent();
}

// ---- the panel ----

std::shared_ptr<Label> chooseBuildingAndFloor::setupLableWithTitle(const std::string& title)
{
    auto label = make<Label>();
    label->setText(title);
    label->setTextColor(Color::rgb(89, 221, 137));
    label->setFont(Font::system(16));
    return label;
}

void chooseBuildingAndFloor::loadContent()
{
    titleLable_ = setupLableWithTitle("  选择楼宇楼层");
    titleLable_->setFrame({0, 0, view()->width(), kTitleHeight});
    titleLable_->setBackgroundColor(Color::rgb(236, 236, 236));
    titleLable_->setTextColor(kGreen);
    view()->addSubview(titleLable_);

    // Each caption sits a gap below what is above it, its field straight under it.
    double top = kTitleHeight + kGap;
    for (int i = 0; i < 3; ++i) {
        auto caption = setupLableWithTitle(kCaptions[i]);
        // With top = 50, the captions start at 50, 140 and 230. Each field sits 40 below its
        // caption, at 90, 180 and 270, leaving a 10-point gap before the next caption.
        caption->setFrame({kLeft, top + i * (2 * kRowHeight + kGap), kRowWidth, kRowHeight});
        view()->addSubview(caption);
    }

    // The done button sits at the right end of the title row.
    sureBtn_ = make<SignalButton>(Rect{200, 0, 40, 40});
    sureBtn_->setTitle("完成");
    sureBtn_->setTitleFont(Font::system(16));
    sureBtn_->setTitleColor(kGreen);
    sureBtn_->setSignal(DONE());
    view()->addSubview(sureBtn_);

    const std::string signals[] = {CHOOSE_BUILDING(), CHOOSE_FLOOR(), CHOOSE_CLASSROOM()};
    for (int i = 0; i < 3; ++i) addField(i, top + kRowHeight + i * (2 * kRowHeight + kGap), signals[i]);
}

void chooseBuildingAndFloor::addField(int index, double top, const std::string& signal)
{
    auto field = make<SignalTextField>(Rect{kLeft, top, kRowWidth, kRowHeight});
    field->setTag(index);
    field->setBackground(Image::named("矩形-37"));
    field->setBorderWidth(1.0);
    field->setBorderColor(Color::rgb(192, 202, 205));
    field->setTextColor(Color::rgb(128, 128, 128));
    field->setFont(Font::system(16));
    field->setDelegate(this);
    // An empty left view pads the text 10 points from the edge.
    field->setLeftView(make<View>(Rect{0, 0, 10, kRowHeight}), ViewMode::Always);
    auto button = make<chooseBtn>(Rect{0, 0, 40, 40});
    button->setImage(Image::named("形状-1"));
    button->setSignal(signal);
    field->setRightView(button, ViewMode::Always);
    view()->addSubview(field);
    // Stored by index so clearFrom, isEmpty and the selection callbacks reach each field.
    fields_[static_cast<size_t>(index)] = field;
    buttons_[static_cast<size_t>(index)] = button;
}

// ---- choosing ----

void chooseBuildingAndFloor::handleUISignal_chooseBuildingAndFloor(UISignal& signal)
{
    if (signal.is(CHOOSE_BUILDING())) {
        // A new building clears all three fields, since the floor and classroom depend on it.
        clearFrom(0);
        chooseController_ = make<ChooseViewController>();
        chooseController_->setDeledate(this);
        openBox(*chooseController_);
    } else if (signal.is(CHOOSE_FLOOR())) {
        // A floor is only offered once the building field holds text.
        if (isEmpty(0)) return ToastCenter::shared().showMessage("请先选择楼宇");
        clearFrom(1);
        chooseFloor_ = make<ChooseFloorBoard>();
        chooseFloor_->setDeledate(this);
        openBox(*chooseFloor_);
    } else if (signal.is(CHOOSE_CLASSROOM())) {
        if (isEmpty(1)) return ToastCenter::shared().showMessage("请先选择楼层");
        // Only the classroom field is cleared here, keeping the building and floor.
        clearFrom(2);
        chooseClass_ = make<ChooseClassroomBoard>();
        chooseClass_->setDeledate(this);
        openBox(*chooseClass_);
    } else if (signal.is(DONE())) {
        sureBtnClick();
    }
}

void chooseBuildingAndFloor::clearFrom(int index)
{
    for (int i = index; i < 3; ++i) fields_[static_cast<size_t>(i)]->setText("");
}

bool chooseBuildingAndFloor::isEmpty(int index) const { return fields_[static_cast<size_t>(index)]->text().empty(); }

void chooseBuildingAndFloor::openBox(BaseBoard& list)
{
    // Only one list is open at a time, so an open box is removed before the next is added.
    if (auto open = openBox_.lock()) open->removeFromSuperview();
    View* box = list.view();
    box->setFrame(kBoxFrame);
    box->setBorderWidth(0.5);
    box->setCornerRadius(8);
    box->setClipsToBounds(true);
    // Escape closes the list first, keeping what the panel holds; the next one the panel.
    box->setEscapeAction([](View& open) { open.removeFromSuperview(); });
    view()->addSubview(box->sharedView());
    // Held weakly, so the lock fails once the box has been removed by any path.
    openBox_ = box->sharedView();
}

void chooseBuildingAndFloor::closeBox(BaseBoard* list)
{
    // Nothing is removed unless the list exists and its view has been loaded.
    if (!list || !list->isViewLoaded()) return;
    list->view()->removeFromSuperview();
}

void chooseBuildingAndFloor::didSelectRowWithDict(const DictBuilding& building)
{
    fields_[0]->setText(building.name);
    closeBox(chooseController_.get());
}

void chooseBuildingAndFloor::didSelectRowWithDictFloor(const DictFloor& floor)
{
    fields_[1]->setText(floor.name);
    closeBox(chooseFloor_.get());
}

void chooseBuildingAndFloor::didSelectRowWithDictClass(const DictClassroom& classroom)
{
    fields_[2]->setText(classroom.name);
    // The classroom field is filled only here, so a non-empty field 2 means classroomId_ matches
    // it.
    classroomId_ = classroom.ID.toText();
    closeBox(chooseClass_.get());
}

void chooseBuildingAndFloor::sureBtnClick()
{
    // Done needs a chosen classroom. Without one, it only shows a toast.
    if (isEmpty(2)) {
        ToastCenter::shared().showMessage("请选择教室");
        return;
    }
    auto* delegate = delegate_.get();
    if (!delegate) return;
    delegate->sureBtnClickWithClassroomId(classroomId_);
    // The fields are cleared only after the delegate has the id, ready for the next choice.
    clearFrom(0);
}
