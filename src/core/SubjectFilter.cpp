/*
 * Drives a school pane's subject filter. setUp fills the strip from the signed-in user's own
 * subject. The catalogue reply is kept in arrayPriSubject_ and rebuilds the row of sub-subject
 * buttons. A tapped sub-subject or a picked subject changes the chosen codes and asks the owner
 * for the school list again. dictPriSubject_ holds the chosen subject's code and name, and
 * dictSubSubject_ holds the chosen row entry; the owner reads both through priSubject and
 * subSubject, and isForChoice checks a sent request against them.
 */
#include "core/SubjectFilter.h"

#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "core/ServerRequest.h"
#include "core/SubjectFilterOwner.h"
#include "core/SubjectPicker.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/ScrollView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/MainScreen.h"

#include <algorithm>
#include <optional>
#include <string_view>

using namespace platform;

namespace {

const Color kSubjectGreen = Color::hex(0x57BB42);
const Color kSubGrey = Color::hex(0x595959);
constexpr double kButtonTop = 8, kButtonWidth = 90, kButtonHeight = 30;
constexpr double kSubjectRowTop = 44, kSubjectRowHeight = 32;

// The value of a field as the request carried it; none when it was left out.
std::optional<std::string> sentField(const FormRequest& request, std::string_view name)
{
    // Only the first field with the name counts, so a name sent twice is judged by its first
    // value.
    for (const auto& [key, value] : request.fields())
        if (key == name) return value;
    return std::nullopt;
}

bool carries(const FormRequest& request, std::string_view name, const Value& chosen)
{
    std::optional<std::string> sent = sentField(request, name);
    // An absent choice matches only a request that left the field out; a present one must equal
    // the field's text exactly as its description gives it.
    if (chosen.isAbsent()) return !sent;
    return sent && *sent == chosen.description();
}

}  // namespace

SubjectFilter::SubjectFilter(SubjectFilterOwner& owner) : owner_(owner) {}

SubjectFilter::~SubjectFilter() = default;

void SubjectFilter::setUp(View& strip, double screenWidth)
{
    Value user = LoginStore::ownRecord();
    dictPriSubject_.set("dictName", user["priSubjectName"]);
    dictPriSubject_.set("dictCode", user["priSubject"]);

    // The name sits just left of the centre and the picker button just right of it: on a 375-wide
    // screen btnMe_ spans x 97.5 to 187.5 and btnSchool_ spans 187.5 to 277.5.
    btnMe_ = make<Button>(Rect{screenWidth / 2 - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight});
    btnMe_->setTitle(dictPriSubject_["dictName"].toText());
    btnMe_->setTitleColor(kSubjectGreen);
    btnMe_->setTitleColor(Color::white(), StateSelected);
    // The name only shows the choice and takes no taps.
    btnMe_->setUserInteractionEnabled(false);
    strip.addSubview(btnMe_);

    btnSchool_ = make<Button>(Rect{btnMe_->frame().maxX(), kButtonTop, kButtonWidth, kButtonHeight});
    btnSchool_->setTitle("选择学院");
    btnSchool_->setTitleColor(kSubjectGreen);
    btnSchool_->setTitleColor(Color::white(), StateSelected);
    btnSchool_->setBackgroundColor(kSubjectGreen);
    // Kept selected so its title takes the white selected colour over the green background.
    btnSchool_->setSelected(true);
    btnSchool_->addAction(TouchUpInside, [this](Control&) { owner_.touchSchoolBtn(); });
    strip.addSubview(btnSchool_);

    // The row lies below both buttons, across the strip's full width.
    myScrollVIew_ = make<ScrollView>(Rect{0, kSubjectRowTop, strip.width(), kSubjectRowHeight});
    myScrollVIew_->setShowsHorizontalScrollIndicator(false);
    strip.addSubview(myScrollVIew_);
}

void SubjectFilter::getSubject(RequestOwner* requester)
{
    ServerRequest::anonymous(requester, kCataloguePath).send(kCatalogueTag);
}

void SubjectFilter::catalogueArrived(const Value& result)
{
    arrayPriSubject_ = result;
    showSubjectBtns();
    owner_.getSchoolData();
}

void SubjectFilter::showSubjectBtns()
{
    const std::string code = dictPriSubject_["dictCode"].toText();
    // When several catalogue entries share the code, the last one's sub-subjects are taken.
    for (const Value& entry : arrayPriSubject_.elements())
        if (entry["priCode"].toText() == code) arraySub_ = entry["result"];

    // Iterates over a copy, because removing a view changes the row's own subview list.
    for (const auto& view : std::vector<std::shared_ptr<View>>(myScrollVIew_->subviews())) view->removeFromSuperview();
    btnSub_.clear();
    // A subject without sub-subjects has none chosen: a code of the former subject would ask
    // for another subject's list.
    dictSubSubject_ = Value();

    // At most kMaxSubButtons buttons. Each starts where the previous one ended, and the content
    // width grows to the last button's right edge.
    const int count = std::min(static_cast<int>(arraySub_.count()), kMaxSubButtons);
    double x = 0;
    for (int i = 0; i < count; ++i) {
        auto button = makeSubButton(i, arraySub_[i]["subName"].toText(), x);
        x = button->frame().maxX();
        myScrollVIew_->setContentSize({x, myScrollVIew_->height()});
        // A non-empty row always starts with its first sub-subject chosen and shown selected.
        if (i == 0) {
            button->setSelected(true);
            dictSubSubject_ = arraySub_[0];
        }
    }
    // With no buttons the content width drops to 0, so the former row's scroll extent is gone.
    if (count == 0) myScrollVIew_->setContentSize({0, myScrollVIew_->height()});
}

std::shared_ptr<Button> SubjectFilter::makeSubButton(int index, const std::string& title, double x)
{
    auto button = make<Button>();
    button->setTitle(title);
    button->setTitleColor(kSubGrey);
    button->setTitleColor(kSubjectGreen, StateSelected);
    // The tag is the entry's index in arraySub_, which touchSubBtn reads back.
    button->setTag(index);
    button->addAction(TouchUpInside, [this](Control& sender) { touchSubBtn(sender); });
    // A title wider than the screen shows no more than the screen's width of it.
    const double width = TextMeasurer::lineWidth(title, Font::system(15), MainScreen::width()) + kSubButtonPadding;
    button->setFrame({x, 0, width, myScrollVIew_->height()});
    myScrollVIew_->addSubview(button);
    btnSub_.push_back(button);
    return button;
}

void SubjectFilter::touchSubBtn(Control& sender)
{
    // Only one button is selected at a time: all are cleared, then the tapped one is set.
    for (const auto& button : btnSub_) button->setSelected(false);
    sender.setSelected(true);
    dictSubSubject_ = arraySub_[sender.tag()];
    // The owner hears of the choice before the new school list is asked for.
    owner_.subSubjectChosen();
    owner_.getSchoolData();
}

void SubjectFilter::touchSchoolBtn(const std::shared_ptr<SubjectFilterOwner>& strong)
{
    // If the screen made from the resource is not a SubjectPicker, or there is no in-class stack,
    // nothing opens.
    auto screen = InterfaceResource::main().instantiate("SearchAcademyBoard");
    auto* picker = dynamic_cast<SubjectPicker*>(screen.get());
    BoardStack* stack = Navigation::classStack();
    if (!picker || !stack) return;
    // Before any catalogue has arrived, the picker gets an empty list instead.
    picker->setArrayAcademy(arrayPriSubject_.isArray() ? arrayPriSubject_ : Value::array());
    picker->setMainCtrl(strong);
    stack->push(screen, true);
}

void SubjectFilter::selAcademy(const Value& record)
{
    // The picker's entry uses priCode and priName, which are mapped onto the filter's own keys.
    // The school list is cleared first, so the former subject's items disappear before the rebuilt
    // row's first sub-subject is requested.
    dictPriSubject_.set("dictCode", record["priCode"]);
    dictPriSubject_.set("dictName", record["priName"]);
    btnMe_->setTitle(dictPriSubject_["dictName"].toText());
    owner_.clearSchoolList();
    showSubjectBtns();
    owner_.getSchoolData();
}

bool SubjectFilter::isForChoice(const FormRequest& request) const
{
    // Both the subject and the sub-subject must match.
    return carries(request, "priSubject", priSubject()) && carries(request, "subSubject", subSubject());
}
