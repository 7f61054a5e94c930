#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class Control;
class FormRequest;
class RequestOwner;
class ScrollView;
class View;
}  // namespace platform

class SubjectFilterOwner;

// The subject filter of a school pane: the chosen subject's name, the button that opens the
// subject picker, and a scrolling row of the subject's sub-subjects, over the catalogue the
// school server keeps. It starts from the user's own subject; its owner sends the school-list
// request with the chosen codes.
class SubjectFilter {
public:
    static constexpr int kCatalogueTag = 9531;
    static constexpr const char* kCataloguePath = "app/common/init_static.action?dictType=subject";
    static constexpr int kMaxSubButtons = 100;
    static constexpr double kSubButtonPadding = 35;
    static constexpr double kStripHeight = 76;

    explicit SubjectFilter(SubjectFilterOwner& owner);
    ~SubjectFilter();

    // Fills the strip: the user's subject as chosen, its name, the picker button and the row.
    void setUp(platform::View& strip, double screenWidth);

    // The catalogue request, sent for the owner; no field, no session.
    void getSubject(platform::RequestOwner* requester);
    // A catalogue reply with STATUS 0: kept, the row rebuilt, the school list asked for.
    void catalogueArrived(const platform::Value& result);
    void showSubjectBtns();
    void touchSubBtn(platform::Control& sender);
    // Opens the picker on the in-class screen's stack; strong is the owner, held by the picker.
    void touchSchoolBtn(const std::shared_ptr<SubjectFilterOwner>& strong);
    void touchMeBtn() {}
    void selAcademy(const platform::Value& record);

    // The school request's fields: absent leaves a field out.
    platform::Value priSubject() const { return dictPriSubject_["dictCode"]; }
    platform::Value subSubject() const { return dictSubSubject_["subCode"]; }
    // Whether a school request was sent for the subject and sub-subject chosen now.
    bool isForChoice(const platform::FormRequest& request) const;

    const platform::Value& arrayPriSubject() const { return arrayPriSubject_; }
    const platform::Value& dictPriSubject() const { return dictPriSubject_; }
    const platform::Value& arraySub() const { return arraySub_; }
    const platform::Value& dictSubSubject() const { return dictSubSubject_; }
    const std::vector<std::shared_ptr<platform::Button>>& btnSub() const { return btnSub_; }
    platform::Button* btnMe() const { return btnMe_.get(); }
    platform::Button* btnSchool() const { return btnSchool_.get(); }
    platform::ScrollView* myScrollVIew() const { return myScrollVIew_.get(); }

private:
    std::shared_ptr<platform::Button> makeSubButton(int index, const std::string& title, double x);

    SubjectFilterOwner& owner_;
    platform::Value arrayPriSubject_;
    platform::Value dictPriSubject_ = platform::Value::dict();
    platform::Value arraySub_;
    platform::Value dictSubSubject_;
    std::vector<std::shared_ptr<platform::Button>> btnSub_;
    std::shared_ptr<platform::Button> btnMe_, btnSchool_;
    std::shared_ptr<platform::ScrollView> myScrollVIew_;
};
