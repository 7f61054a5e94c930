/*
 * Runs the verification screen: five labelled rows, a community check box, a verify button and a
 * subject wheel sheet that waits below the screen. The school list comes from the platform host
 * when the views are built. Choosing a school, either from the chooser's notice or from a picker
 * row, stores it and clears the academy and subject. It then asks the school's own server for its
 * lists and keeps those requests so that a later choice cancels them. handleRequest sorts each
 * reply by tag into the lists and reloads the wheel. The verify reply pushes the sign-in or the
 * sign-up screen, depending on validStatus.
 */
#include "views/login/VerifyBoard.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/ChineseString.h"
#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/NoticeCenter.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/LoginBoard.h"
#include "views/login/QelSchoolChooseViewController.h"
#include "views/login/SignupBoard.h"

using namespace platform;

namespace {

// getSchoolList sends this path to the platform host; getAcademyList, getPriSubject, getSubject
// and sendVerify send theirs to the chosen school's server URL.
constexpr const char* kSchoolListPath = "app/common/school_list.action";
constexpr const char* kAcademyListPath = "app/common/get_academy_list.action";
// The dictionary type rides in the path's query, so the two init_static paths differ only there.
constexpr const char* kPriSubjectPath = "app/common/init_static.action?dictType=priSubject";
constexpr const char* kSubjectPath = "app/common/init_static.action?dictType=subject";
constexpr const char* kVerifyPath = "app/user/valid_user.action";

// One label per field, in FieldIndex order; loadContent indexes this by field number, so it must
// hold kFieldCount entries.
constexpr const char* kRowLabels[] = {"学校:", "院系:", "科目:", "姓名:", "工号:"};

// The account screens pass over 110 as a status or as an error code, and report other
// failures with the server's text.
ReplyHandler::Rules accountRules()
{
    ReplyHandler::Rules rules;
    rules.pass110 = ReplyHandler::Rules::Pass110::StatusOrErrorCode;
    return rules;
}

}  // namespace

const ClassInfo& VerifyBoard::classInfo()
{
    // Built once, on the first call, with BaseBoard's info as parent; signals named under
    // ScreenBoard and VerifyBoard reach the two handlers below.
    static const ClassInfo info("VerifyBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &VerifyBoard::handleUISignal_ScreenBoard),
                                    handler("VerifyBoard", &VerifyBoard::handleUISignal_VerifyBoard),
                                });
    return info;
}

// Each name is scoped under "VerifyBoard", the name classInfo maps to handleUISignal_VerifyBoard.
std::string VerifyBoard::VERIFY() { return signalName("VerifyBoard", "VERIFY"); }
std::string VerifyBoard::HIDE() { return signalName("VerifyBoard", "HIDE"); }
std::string VerifyBoard::PICKVIEW_CANCEL() { return signalName("VerifyBoard", "PICKVIEW_CANCEL"); }
std::string VerifyBoard::PICKVIEW_OK() { return signalName("VerifyBoard", "PICKVIEW_OK"); }
std::string VerifyBoard::PICKVIEW_SHOW() { return signalName("VerifyBoard", "PICKVIEW_SHOW"); }

// The community box starts checked, which matches the check2 image loadContent gives the button;
// btnCheck flips both together.
void VerifyBoard::load() { isCheck_ = true; }

TextField* VerifyBoard::field(int index) const
{
    // An index outside 0 to kFieldCount - 1 gives null instead of reading past the array.
    if (index < 0 || index >= kFieldCount) return nullptr;
    return field_[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------- views

void VerifyBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The base screen handles the signal first; this board then adds its own views or bar changes.
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (signal.is(CREATE_VIEWS())) {
        createViews();
    } else if (signal.is(WILL_APPEAR())) {
        // There is no way back from here.
        showNavigationBar(true);
        hideBarButton(BarSide::Left);
        navigationItem().setHidesBackButton(true);
    }
}

void VerifyBoard::createViews()
{
    // The order matters: loadContent fills field_ and createPickerView makes pickView_, and both
    // are needed by the handlers that the school request and the observer lead to.
    showNaviBar();
    setTitle("身份验证");
    loadContent();
    getSchoolList();
    createPickerView();
    // The chooser reports its pick through this notice; schoolDidChange uses pickType_ to decide
    // whether the pick is a school or an academy.
    observe(QelSchoolDidChangeNotification, [this](const Notice& notice) { schoolDidChange(notice); });
}

void VerifyBoard::loadContent()
{
    View* v = view();
    // The background takes the taps that reach no field or button; the sheet lies above it,
    // so a tap on the wheel stays the wheel's.
    auto background = std::make_shared<View>(v->bounds());
    background->setBackgroundColor(Color::clear());
    background->setAutoresizingMask(FlexibleSize);
    // A tap on the background sends HIDE, which takes the keyboard away from the name and
    // staff-number fields.
    background->setTapSignal(HIDE());
    v->addSubview(background);
    double width = v->width();

    for (int i = 0; i < kFieldCount; ++i) {
        // Rows are 45 apart from 20 down: the tops are 20, 65, 110, 155 and 200, so the last row
        // ends at 230, above the check box at 260.
        double top = 20 + kRowSpacing * i;
        auto label = BaseLabel::initLabel(kRowLabels[i], Font::system(14), Color::black(), TextAlignment::Left);
        label->setFrame({20, top, 100, 30});
        v->addSubview(label);

        // The field starts at x 75 and is width - 95 wide, so its right edge stays 20 from the
        // screen's edge.
        auto text = std::make_shared<TextField>(Rect{75, top, width - 95, 30});
        text->setBorderWidth(0.5);
        text->setBorderColor(Color::rgb(128, 128, 128));
        text->setCornerRadius(3);
        // The 10-wide empty left view keeps typed text off the border.
        text->setLeftView(std::make_shared<View>(Rect{0, 0, 10, 30}), ViewMode::Always);
        text->setDelegate(this);
        // The tag equals the field's index; textFieldShouldBeginEditing and textFieldShouldReturn
        // read it to know which field called.
        text->setTag(i);
        // School, academy and subject are the indexes up to kFieldSubject; they get the arrow and
        // never take typing.
        if (i <= kFieldSubject) {
            // These open a chooser: the tab key passes over them to the typed fields.
            text->setTabStop(false);
            auto arrow = std::make_shared<ImageView>(Rect{0, 0, 30, 30});
            arrow->setImage(Image::named("arrow1"));
            text->setRightView(arrow, ViewMode::Always);
        }
        // Name's return key goes on to the staff number, and the staff number's return key ends
        // editing; textFieldShouldReturn does both.
        if (i == kFieldName) text->setReturnKeyType(ReturnKeyType::Next);
        if (i == kFieldStaffNumber) text->setReturnKeyType(ReturnKeyType::Done);
        v->addSubview(text);
        field_[static_cast<size_t>(i)] = text;
    }

    btnSnsIn_ = std::make_shared<Button>();
    btnSnsIn_->setTitle("  是否加入同行社区");
    btnSnsIn_->setTitleColor(Color::black());
    btnSnsIn_->setImageNamed("check2");
    // The check box is 200 wide and centred: its x of width / 2 - 100 puts its middle at the
    // screen's middle.
    btnSnsIn_->setFrame({width / 2 - 100, 260, 200, 30});
    btnSnsIn_->addTarget(this, &VerifyBoard::btnCheck, TouchUpInside);
    v->addSubview(btnSnsIn_);

    auto verify = BaseButton::initBaseBtn(Image::named("btn1"), nullptr, "身份验证", Color::white(), Font::system(24));
    // The verify button sits 20 below the check box: 260 + 30 + 20 puts its top at 310.
    verify->setFrame({20, btnSnsIn_->frame().maxY() + 20, width - 40, 40});
    verify->setSignal(VERIFY());
    v->addSubview(verify);
}

// The sheet waits hidden below the screen until a subject is asked for.
void VerifyBoard::createPickerView()
{
    View* v = view();
    double width = v->width();
    // The sheet is the wheel plus a 44-high bar, and it starts at y = view height, just below what
    // is shown.
    customPicker_ = std::make_shared<View>(Rect{0, v->height(), width, PickerView::kHeight + kSheetBarHeight});
    customPicker_->setHidden(true);
    v->addSubview(customPicker_);

    // The wheel sits under the bar inside the sheet, at y 44.
    pickView_ = std::make_shared<PickerView>(Rect{0, kSheetBarHeight, width, PickerView::kHeight});
    pickView_->setBackgroundColor(Color::white());
    pickView_->setShowsSelectionIndicator(true);
    pickView_->setDataSource(this);
    pickView_->setDelegate(this);
    customPicker_->addSubview(pickView_);

    auto bar = std::make_shared<View>(Rect{0, 0, width, kSheetBarHeight});
    bar->setBackgroundColor(Color::rgb(245, 245, 245));
    auto cancel = BaseButton::initBaseBtn(nullptr, nullptr, "取消", Color::rgb(104, 102, 116), Font::system(18));
    cancel->setFrame({0, 0, 60, kSheetBarHeight});
    cancel->setSignal(PICKVIEW_CANCEL());
    // Escape acts as the cancel button, so the sheet can be dismissed from the keyboard.
    cancel->setClosesOnEscape(true);
    bar->addSubview(cancel);
    auto ok = BaseButton::initBaseBtn(nullptr, nullptr, "确认", Color::rgb(86, 184, 152), Font::system(18));
    ok->setFrame({width - 60, 0, 60, kSheetBarHeight});
    ok->setSignal(PICKVIEW_OK());
    bar->addSubview(ok);
    customPicker_->addSubview(bar);

    // A half-point line along the sheet's top edge divides it from the screen.
    auto line = std::make_shared<View>(Rect{0, 0, width, 0.5});
    line->setBackgroundColor(Color::rgb(188, 186, 193));
    customPicker_->addSubview(line);
}

// The sheet ends at the bottom of what the screen shows: the view starts below the bars.
void VerifyBoard::slideSheetIn()
{
    // Cancelling the running slide lets the newest slide decide the sheet's final frame and
    // visibility.
    if (sheetSlide_) sheetSlide_->cancel();
    View* v = view();
    double height = customPicker_->height();
    customPicker_->setHidden(false);
    // The completion may run after the board is gone; the weak pointer lets it check before it
    // touches fields.
    std::weak_ptr<Responder> weak = weak_from_this();
    sheetSlide_ = Animation::run(
        kSlideDuration, [this, v, height] { customPicker_->setFrame({0, v->height() - height, v->width(), height}); },
        [weak, this](bool finished) {
            // Only a finished slide that still belongs to the subject sheet fills the field.
            if (!finished || !weak.lock() || pickType_ != kPickSubject) return;
            // The field shows the wheel's entry; the subject is chosen only by a selection or
            // by "确认".
            int row = pickView_->selectedRow();
            if (row < static_cast<int>(arrayPriSubject_.count()))
                field_[kFieldSubject]->setText(arrayPriSubject_[static_cast<size_t>(row)]["dictName"].toText());
        });
    // Reloading right away shows the current subject list while the sheet is still moving.
    pickView_->reloadAllComponents();
}

void VerifyBoard::slideSheetOut()
{
    if (sheetSlide_) sheetSlide_->cancel();
    View* v = view();
    double height = customPicker_->height();
    // The completion keeps its own shared pointer to the sheet, so the sheet outlives the board's
    // members if need be.
    auto sheet = customPicker_;
    sheetSlide_ = Animation::run(
        kSlideDuration, [sheet, v, height] { sheet->setFrame({0, v->height(), v->width(), height}); },
        [sheet](bool finished) {
            // A slide-out cancelled by a new slide-in leaves the sheet visible, since it only
            // hides when finished.
            if (finished) sheet->setHidden(true);
        });
}

// ---------------------------------------------------------------- signals

void VerifyBoard::handleUISignal_VerifyBoard(UISignal& signal)
{
    if (signal.is(VERIFY())) {
        sendVerify();
    } else if (signal.is(HIDE())) {
        // Only the two typed fields can hold the keyboard; the choice fields refuse editing.
        field_[kFieldName]->resignFirstResponder();
        field_[kFieldStaffNumber]->resignFirstResponder();
    } else if (signal.is(PICKVIEW_SHOW())) {
        showPicker();
    } else if (signal.is(PICKVIEW_OK())) {
        // OK applies whatever row the wheel rests on, even if it was never turned, so it commits
        // the row the slide-in already showed.
        applyPickerRow(pickView_->selectedRow());
        slideSheetOut();
    } else if (signal.is(PICKVIEW_CANCEL())) {
        slideSheetOut();
    }
}

void VerifyBoard::showPicker()
{
    // With pickType_ at kPickNone, neither the sheet nor the chooser opens.
    if (pickType_ == kPickSubject)
        slideSheetIn();
    else if (pickType_ == kPickSchool || pickType_ == kPickAcademy)
        openChooser();
}

void VerifyBoard::btnCheck()
{
    // The flag and the image change together; sendVerify reads the flag as snsStatus.
    isCheck_ = !isCheck_;
    btnSnsIn_->setImageNamed(isCheck_ ? "check2" : "frame");
}

bool VerifyBoard::textFieldShouldBeginEditing(TextField& text)
{
    int index = text.tag();
    // Name and staff number edit normally.
    if (index > kFieldSubject) return true;
    // The academy and subject lists come from the school's server, so both wait until a school is
    // chosen.
    if (index != kFieldSchool && dictSchool_.isNothing()) {
        AlertBox::showMessage("请先选择学校");
        return false;
    }
    // Field index maps to pick type: school, academy, or otherwise subject.
    pickType_ = index == kFieldSchool ? kPickSchool : index == kFieldAcademy ? kPickAcademy : kPickSubject;
    pickView_->reloadAllComponents();
    sendUISignal(PICKVIEW_SHOW());
    // Returning false keeps the keyboard away; the field works as a button that opens the sheet or
    // the chooser.
    return false;
}

bool VerifyBoard::textFieldShouldReturn(TextField& text)
{
    // Return in the name field moves focus to the staff number; return in the staff-number field
    // closes the keyboard.
    if (text.tag() == kFieldName)
        field_[kFieldStaffNumber]->becomeFirstResponder();
    else if (text.tag() == kFieldStaffNumber)
        text.resignFirstResponder();
    return true;
}

// ---------------------------------------------------------------- the picker

const Value* VerifyBoard::pickerList() const
{
    // With no pick type there is no list, and the picker shows no rows.
    switch (pickType_) {
    case kPickSchool: return &arraySchools_;
    case kPickAcademy: return &arrayAcademy_;
    case kPickSubject: return &arrayPriSubject_;
    default: return nullptr;
    }
}

std::string VerifyBoard::pickerTitleKey() const
{
    switch (pickType_) {
    case kPickSchool: return "schoolName";
    case kPickAcademy: return "name";
    // kPickNone falls through to dictName, but pickerList is then null, so no title is read.
    default: return "dictName";
    }
}

int VerifyBoard::numberOfRows(PickerView&, int)
{
    const Value* list = pickerList();
    return list ? static_cast<int>(list->count()) : 0;
}

std::string VerifyBoard::titleForRow(PickerView&, int row, int)
{
    const Value* list = pickerList();
    // Without a list, or for a negative row, the title is empty.
    if (!list || row < 0) return {};
    return (*list)[static_cast<size_t>(row)][pickerTitleKey()].toText();
}

void VerifyBoard::didSelectRow(PickerView&, int row, int) { applyPickerRow(row); }

// An empty list has no row to apply.
void VerifyBoard::applyPickerRow(int row)
{
    const Value* list = pickerList();
    // A row outside the list, such as any row of an empty list, changes nothing.
    if (!list || row < 0 || row >= static_cast<int>(list->count())) return;
    const Value& entry = (*list)[static_cast<size_t>(row)];
    if (pickType_ == kPickSchool) {
        field_[kFieldSchool]->setText(entry["schoolName"].toText());
        // chooseSchool also empties the academy and subject fields and fetches their lists for the
        // new school.
        chooseSchool(entry);
    } else if (pickType_ == kPickAcademy) {
        field_[kFieldAcademy]->setText(entry["name"].toText());
        dictAcademy_ = entry;
    } else if (pickType_ == kPickSubject) {
        field_[kFieldSubject]->setText(entry["dictName"].toText());
        dictPriSubject_ = entry;
    }
}

// ---------------------------------------------------------------- the chooser

std::vector<ChineseString> VerifyBoard::chooserEntries(const Value& list, const std::string& nameKey,
                                                       const std::string& idKey)
{
    std::vector<ChineseString> entries;
    // A reply that is not an array gives no entries, and openChooser shows its network alert.
    if (!list.isArray()) return entries;
    entries.reserve(list.count());
    for (const Value& record : list.elements())
        entries.push_back(QelSchoolChooseViewController::makeEntry(record[nameKey].toText(), record[idKey].toText()));
    return entries;
}

void VerifyBoard::openChooser()
{
    bool schools = pickType_ == kPickSchool;
    // The list asked for again answers later; this opening shows what is here now.
    if (schools && arraySchools_.empty()) getSchoolList();

    // School choosing uses the school list; every other type reaching here uses the academy list.
    std::vector<ChineseString> entries = schools ? chooserEntries(arraySchools_, "schoolName", "schoolId")
                                                 : chooserEntries(arrayAcademy_, "name", "id");
    if (entries.empty())
        make<AlertView>("温馨提示", "选学校时需要开启一下手机网络\n完成后即可用教室wifi", "确定")->show();
    QelSchoolChooseViewController::present(*this, schools ? "选择学校" : "选择学院", std::move(entries));
}

void VerifyBoard::schoolDidChange(const Notice& notice)
{
    // The pick carries the shown name (hanzi) and the id text, which is matched against the list's
    // records below.
    ChineseString pick = QelSchoolChooseViewController::pickOf(notice);
    if (pickType_ == kPickSchool) {
        field_[kFieldSchool]->setText(pick.hanzi());
        // A new school leaves no academy shown; chooseSchool then clears the stored academy and
        // subject.
        field_[kFieldAcademy]->setText("");
        for (const Value& school : arraySchools_.elements()) {
            // Schools are matched by id text. If none matches, the field shows the name but
            // dictSchool_ keeps the previous school.
            if (school["schoolId"].toText() == pick.idStr()) {
                chooseSchool(school);
                return;
            }
        }
    } else if (pickType_ == kPickAcademy) {
        field_[kFieldAcademy]->setText(pick.hanzi());
        for (const Value& academy : arrayAcademy_.elements()) {
            // The academy's id is matched against the pick the same way. If none matches, the
            // field changes but dictAcademy_ does not.
            if (academy["id"].toText() == pick.idStr()) {
                dictAcademy_ = academy;
                return;
            }
        }
    }
}

void VerifyBoard::chooseSchool(const Value& school)
{
    dictSchool_ = school;
    // LoginStore keeps the school as well as this board, so it stays known beyond this screen.
    LoginStore::setSchool(school);
    // This must come before the three requests. If it ran after, it would cancel them and clear
    // schoolRequests_, and the new school's lists would never arrive.
    forgetAcademyAndSubject();
    getAcademyList();
    getPriSubject();
    getSubject();
}

// Another school's academy or subject must never go out with this school's verification, nor
// a late answer about the school before fill the lists.
void VerifyBoard::forgetAcademyAndSubject()
{
    // Cancelling the previous school's requests stops their answers from filling the lists emptied
    // below.
    for (const auto& request : schoolRequests_) request->cancel();
    schoolRequests_.clear();
    dictAcademy_ = Value();
    dictPriSubject_ = Value();
    // The lists go back to empty arrays, not to nothing, so count and elements still work on them.
    arrayAcademy_ = Value::array();
    arrayPriSubject_ = Value::array();
    field_[kFieldAcademy]->setText("");
    field_[kFieldSubject]->setText("");
    // Reloading drops the previous school's rows from the wheel if it is showing.
    pickView_->reloadAllComponents();
}

// ---------------------------------------------------------------- requests

std::string VerifyBoard::schoolServiceURL() const { return dictSchool_["schoolServiceURL"].toText(); }

void VerifyBoard::getSchoolList()
{
    // The school list is not kept in schoolRequests_, so a school choice never cancels it.
    ServerRequest::anonymous(this, kSchoolListPath).platformHost().send(kTagSchoolList);
}

void VerifyBoard::getAcademyList()
{
    // The base URL comes from dictSchool_, which chooseSchool set just before.
    schoolRequests_.push_back(ServerRequest::anonymous(this, kAcademyListPath).base(schoolServiceURL()).send(kTagAcademyList));
}

void VerifyBoard::getPriSubject()
{
    schoolRequests_.push_back(ServerRequest::anonymous(this, kPriSubjectPath).base(schoolServiceURL()).send(kTagPriSubject));
}

void VerifyBoard::getSubject()
{
    schoolRequests_.push_back(ServerRequest::anonymous(this, kSubjectPath).base(schoolServiceURL()).send(kTagSubject));
}

// Whatever the fields hold goes out; the server judges it.
void VerifyBoard::sendVerify()
{
    // Unchosen academy or subject values go out as whatever dictAcademy_ and dictPriSubject_ hold,
    // which after forgetAcademyAndSubject is an empty Value.
    ServerRequest::anonymous(this, kVerifyPath)
        .base(schoolServiceURL())
        .field("userType", "2")
        .field("academyId", dictAcademy_["id"])
        .field("name", field_[kFieldName]->text())
        .field("priSubjectCode", dictPriSubject_["dictCode"])
        .field("phone", field_[kFieldStaffNumber]->text())
        .field("snsStatus", isCheck_ ? "1" : "0")
        .send(kTagVerify);
}

void VerifyBoard::handleRequest(FormRequest& request)
{
    // accountRules passes 110 through; for any reply that did not succeed, the handler has already
    // dealt with it and nothing here changes.
    auto reply = ReplyHandler::handle(request, accountRules());
    if (!reply.succeeded()) return;
    const Value& result = reply.envelope.result();
    switch (reply.tag) {
    // A reply without an array becomes an empty array, so the pickers count zero rows instead of
    // reading a non-list.
    case kTagSchoolList: arraySchools_ = result.isArray() ? result : Value::array(); break;
    case kTagAcademyList: arrayAcademy_ = result.isArray() ? result : Value::array(); break;
    case kTagPriSubject: arrayPriSubject_ = result.isArray() ? result : Value::array(); break;
    // The subject list is requested but its answer is not kept.
    case kTagSubject: break;
    case kTagVerify: handleVerifyReply(result); break;
    default: break;
    }
    // Only the list replies reload the wheel; verify and subject change nothing it shows.
    if (reply.tag != kTagVerify && reply.tag != kTagSubject) pickView_->reloadAllComponents();
}

void VerifyBoard::handleVerifyReply(const Value& result)
{
    std::shared_ptr<ViewController> next;
    // validStatus true means the person has an account and goes to sign-in; otherwise they go to
    // sign-up. Both get the reply record and the school.
    if (result["validStatus"].toBool()) {
        auto login = make<LoginBoard>();
        login->setDictUser(result);
        login->setDictSchool(dictSchool_);
        next = login;
    } else {
        auto signup = make<SignupBoard>();
        signup->setDictUser(result);
        signup->setDictSchool(dictSchool_);
        next = signup;
    }
    // Without a stack the reply opens nothing.
    if (auto* s = stack()) s->push(next, true);
}
