#pragma once

#include "messaging/ContactListView.h"

// The user centre's colleagues (teacher role) or teachers (student role) panel: one list in
// the server's order; a row opens the teacher's course page, the add-colleague button the
// school's colleagues.
class TeacherListView : public ContactListView {
public:
    using ContactListView::ContactListView;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string SEARCH();

    static constexpr int kTagTeacherList = 9527, kTagStudentList = 9528;

    const platform::Value& arrayTeacher() const { return arrayTeacher_; }
    platform::View* btnAddColleague() const { return btnAddColleague_.get(); }

    void handleUISignal_TeacherListView(platform::UISignal& signal);
    void touchAddColleagueBtn();

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

protected:
    std::shared_ptr<platform::View> buildHeader() override;
    void sendListRequest() override;
    void replySucceeded(int tag, const platform::Value& result, const platform::Value& subject) override;

private:
    platform::Value arrayTeacher_ = platform::Value::array();
    std::shared_ptr<platform::View> btnAddColleague_;
};
