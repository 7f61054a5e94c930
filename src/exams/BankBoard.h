#pragma once

#include "core/BaseBoard.h"
#include "core/SubjectFilter.h"
#include "core/SubjectFilterOwner.h"
#include "platform/base/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Control;
class SegmentedControl;
class View;
class ViewController;
}  // namespace platform

// Where the test bank and the question bank part; everything else they do alike.
struct BankKind {
    const char* title;
    const char* paneTitles[3];
    // The key of the records' list inside a folder and inside the school reply.
    const char* listKey;
    const char* classPath;
    const char* myPath;
    const char* schoolPath;
    bool sessionOnClassList;
    const char* rowImage;
    // The folder picture scaled into its frame, else centred at its own size and clipped.
    bool folderImageFills;
    // The lesson's and the school's lists asked for again at every switch to their panes.
    bool refetchesOnSwitch;
    // The school pane emptied at a sub-subject tap, before its new list is asked for.
    bool emptiesOnSubTap;
    // A reply with STATUS 2 redraws the school pane.
    bool redrawsOnNoData;
};

// A bank of tests or questions in class: the lesson's list, the teacher's own folders and the
// school's list by subject, one table each under a three-segment control. A tapped record goes,
// the same dictionary, to the screen that runs it, on the in-class screen's stack.
class BankBoard : public BaseBoard, public SubjectFilterOwner {
public:
    explicit BankBoard(const BankKind& kind);
    ~BankBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagClass = 9527, kTagMy = 9528, kTagSchool = 9529;
    static constexpr double kRowHeight = 44;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // The segment control's action: 0 lesson, 1 mine, 2 school.
    void tabValueChange(int index);
    void getClassData();
    void getMyData();
    void getSchoolData() override;
    void getSubject() { filter_.getSubject(this); }
    void clearSchoolList() override;
    void subSubjectChosen() override;
    void touchSchoolBtn() override;
    void selAcademy(const platform::Value& record) override { filter_.selAcademy(record); }
    // A tap on a folder's header.
    void expand(int section);

    int numberOfSections(platform::TableView& table) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForHeader(platform::TableView& table, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

    const BankKind& kind() const { return kind_; }
    platform::SegmentedControl* tabView() const { return tabView_.get(); }
    platform::TableView* table1() const { return table1_.get(); }
    platform::TableView* table2() const { return table2_.get(); }
    platform::TableView* table3() const { return table3_.get(); }
    platform::View* viFilter() const { return viFilter_.get(); }
    const SubjectFilter& filter() const { return filter_; }
    const platform::Value& arrayClass() const { return arrayClass_; }
    const platform::Value& arrayMine() const { return arrayMine_; }
    const platform::Value& arraySchool() const { return arraySchool_; }

protected:
    // The run screen of a record, given the record and ready to push.
    virtual std::shared_ptr<platform::ViewController> detailScreenFor(const platform::Value& record) = 0;

private:
    void loadContent();
    std::shared_ptr<platform::TableView> makeTable(platform::Rect frame, const char* cellIdentifier);
    void handleSuccess(platform::FormRequest& request, const platform::Value& result);
    const platform::Value& listOf(platform::TableView& table) const;
    platform::Value recordAt(platform::TableView& table, platform::IndexPath path) const;
    const char* cellIdentifierOf(platform::TableView& table) const;

    const BankKind& kind_;
    SubjectFilter filter_;
    std::shared_ptr<platform::SegmentedControl> tabView_;
    std::shared_ptr<platform::TableView> table1_, table2_, table3_;
    std::shared_ptr<platform::View> viFilter_;
    platform::Value arrayClass_, arrayMine_, arraySchool_;
};
