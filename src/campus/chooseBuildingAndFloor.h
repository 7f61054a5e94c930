/*
 * Declares the screen that picks a building, then a floor, then a classroom. Each level has its
 * own list board, and that board's selection comes back through one of the three didSelectRow
 * callbacks. The three read-only fields and their buttons are paired by index 0 to 2, and the
 * private helpers addField, clearFrom and isEmpty all work by that index. The list view currently
 * shown as the box is tracked weakly in openBox_. The chosen classroom's id waits in classroomId_
 * until sureBtnClick.
 */
#pragma once

#include "campus/ChooseClassroomBoardDeledate.h"
#include "campus/ChooseFloorBoardDeledate.h"
#include "campus/ChooseViewControllerDeledate.h"
#include "core/chooseBuildingAndFloorDeledate.h"
#include "core/BaseBoard.h"
#include "core/ClassroomChooser.h"
#include "platform/ui/TextField.h"

#include <array>
#include <memory>
#include <string>

class ChooseClassroomBoard;
class ChooseFloorBoard;
class ChooseViewController;
class chooseBtn;

namespace platform {
class Label;
class SignalButton;
class SignalTextField;
}  // namespace platform

// The building, floor and classroom chooser of the screen cast. Its view is laid straight on
// the window; each level's list opens as a box inside it, and "完成" tells the delegate (held
// weakly) the classroom's id.
class chooseBuildingAndFloor : public BaseBoard,
                               public ClassroomChooser,
                               public ChooseViewControllerDeledate,
                               public ChooseFloorBoardDeledate,
                               public ChooseClassroomBoardDeledate,
                               public platform::TextFieldDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DONE();
    static std::string CHOOSE_BUILDING();
    static std::string CHOOSE_FLOOR();
    static std::string CHOOSE_CLASSROOM();

    void setDeledate(chooseBuildingAndFloorDeledate* delegate) override;
    chooseBuildingAndFloorDeledate* deledate() const override { return delegate_.get(); }

    const std::string& classroomId() const { return classroomId_; }
    // at() checks the index: anything outside 0 to 2 throws std::out_of_range, and so does a
    // negative one, since the cast turns it into a huge size_t.
    platform::SignalTextField* field(int index) const { return fields_.at(static_cast<size_t>(index)).get(); }
    // Same index rule as field; button i sits beside field i.
    chooseBtn* fieldButton(int index) const { return buttons_.at(static_cast<size_t>(index)).get(); }
    platform::SignalButton* sureBtn() const { return sureBtn_.get(); }
    ChooseViewController* chooseController() const { return chooseController_.get(); }
    ChooseFloorBoard* chooseFloor() const { return chooseFloor_.get(); }
    ChooseClassroomBoard* chooseClass() const { return chooseClass_.get(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    // Takes the place of BaseBoard's bar handling, so on this screen neither bar button pops the
    // stack nor opens the menu.
    void handleUISignal_NaviBar(platform::UISignal&) {}
    void handleUISignal_chooseBuildingAndFloor(platform::UISignal& signal);

    void didSelectRowWithDict(const DictBuilding& building) override;
    void didSelectRowWithDictFloor(const DictFloor& floor) override;
    void didSelectRowWithDictClass(const DictClassroom& classroom) override;
    // Editing never begins, so the fields show only what the code puts in them and never typed
    // text.
    bool textFieldShouldBeginEditing(platform::TextField&) override { return false; }

    static std::shared_ptr<platform::Label> setupLableWithTitle(const std::string& title);

private:
    void loadContent();
    void addField(int index, double top, const std::string& signal);
    // Empties the fields from this one down.
    void clearFrom(int index);
    bool isEmpty(int index) const;
    // Lays a list's view as the box; a box still open goes first, so no box outlives its list.
    void openBox(BaseBoard& list);
    void closeBox(BaseBoard* list);
    void sureBtnClick();

    std::array<std::shared_ptr<platform::SignalTextField>, 3> fields_;
    std::array<std::shared_ptr<chooseBtn>, 3> buttons_;
    std::shared_ptr<platform::Label> titleLable_;
    std::shared_ptr<platform::SignalButton> sureBtn_;
    std::shared_ptr<ChooseViewController> chooseController_;
    std::shared_ptr<ChooseFloorBoard> chooseFloor_;
    std::shared_ptr<ChooseClassroomBoard> chooseClass_;
    // Weak, so a list view released elsewhere is not kept alive here; an expired pointer means no
    // box is open.
    std::weak_ptr<platform::View> openBox_;
    std::string classroomId_;
    platform::WeakRef<chooseBuildingAndFloorDeledate> delegate_;
};
