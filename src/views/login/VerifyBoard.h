#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ChineseString;

namespace platform {
class Animation;
class Button;
struct Notice;
}  // namespace platform

// The identity verification: a new user names the school (from the platform's list), the
// academy and the subject (from that school's server), their name and staff number, and
// whether they join the colleague community. The school's answer opens the sign-in for a
// person with an account, the sign-up for one without. Pushed by the role choice; it offers
// no way back.
class VerifyBoard : public BaseBoard,
                    public platform::TextFieldDelegate,
                    public platform::PickerViewDataSource,
                    public platform::PickerViewDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string VERIFY();
    static std::string HIDE();
    static std::string PICKVIEW_CANCEL();
    static std::string PICKVIEW_OK();
    static std::string PICKVIEW_SHOW();

    static constexpr int kTagSchoolList = 9527;
    static constexpr int kTagAcademyList = 9528;
    static constexpr int kTagVerify = 9529;
    static constexpr int kTagPriSubject = 9530;
    static constexpr int kTagSubject = 9531;

    // The index (and tag) of each text field.
    enum FieldIndex { kFieldSchool = 0, kFieldAcademy, kFieldSubject, kFieldName, kFieldStaffNumber, kFieldCount };
    // What the last tapped choice field asks for.
    enum PickType { kPickNone = 0, kPickSchool = 1, kPickAcademy = 2, kPickSubject = 3 };

    static constexpr double kRowSpacing = 45;
    static constexpr double kSheetBarHeight = 44;
    static constexpr double kSlideDuration = 0.3;

    void load() override;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_VerifyBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    bool textFieldShouldBeginEditing(platform::TextField& field) override;
    bool textFieldShouldReturn(platform::TextField& field) override;

    int numberOfRows(platform::PickerView& picker, int component) override;
    std::string titleForRow(platform::PickerView& picker, int row, int component) override;
    void didSelectRow(platform::PickerView& picker, int row, int component) override;
    // The base screen's list source of no rows stays reachable beside the picker's.
    using BaseBoard::numberOfRows;
    using BaseBoard::didSelectRow;

    void getSchoolList();
    void getAcademyList();
    void getPriSubject();
    void getSubject();
    void schoolDidChange(const platform::Notice& notice);
    void btnCheck();

    // What the screen holds, for those who read it.
    platform::TextField* field(int index) const;
    const platform::Value& arraySchools() const { return arraySchools_; }
    const platform::Value& arrayAcademy() const { return arrayAcademy_; }
    const platform::Value& arrayPriSubject() const { return arrayPriSubject_; }
    const platform::Value& dictSchool() const { return dictSchool_; }
    const platform::Value& dictAcademy() const { return dictAcademy_; }
    const platform::Value& dictPriSubject() const { return dictPriSubject_; }
    int pickType() const { return pickType_; }
    bool isCheck() const { return isCheck_; }
    platform::View* customPicker() const { return customPicker_.get(); }
    platform::PickerView* pickView() const { return pickView_.get(); }
    platform::Button* btnSnsIn() const { return btnSnsIn_.get(); }

    // The chooser's entries of a list of schools or academies, in list order.
    static std::vector<ChineseString> chooserEntries(const platform::Value& list, const std::string& nameKey,
                                                     const std::string& idKey);

private:
    void createViews();
    void loadContent();
    void createPickerView();
    void showPicker();
    void slideSheetIn();
    void slideSheetOut();
    void applyPickerRow(int row);
    void openChooser();
    void chooseSchool(const platform::Value& school);
    void forgetAcademyAndSubject();
    void sendVerify();
    void handleVerifyReply(const platform::Value& result);
    std::string schoolServiceURL() const;
    // The list the picker shows for the current pick type, and the shown key of its rows.
    const platform::Value* pickerList() const;
    std::string pickerTitleKey() const;

    std::array<std::shared_ptr<platform::TextField>, kFieldCount> field_{};
    platform::Value arraySchools_ = platform::Value::array();
    platform::Value arrayAcademy_ = platform::Value::array();
    platform::Value arrayPriSubject_ = platform::Value::array();
    platform::Value dictSchool_;
    platform::Value dictAcademy_;
    platform::Value dictPriSubject_;
    int pickType_ = kPickNone;
    bool isCheck_ = false;
    std::shared_ptr<platform::View> customPicker_;
    std::shared_ptr<platform::PickerView> pickView_;
    std::shared_ptr<platform::Button> btnSnsIn_;
    // The slide running; a new slide ends it, so a late end of an earlier one never hides
    // or fills anything.
    std::shared_ptr<platform::Animation> sheetSlide_;
    // The academy and subject requests of the school chosen last: a new choice cancels them,
    // so a late answer about another school never fills the lists.
    std::vector<std::shared_ptr<platform::FormRequest>> schoolRequests_;
};
