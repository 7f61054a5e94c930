#pragma once

#include "messaging/ContactListView.h"

// The user centre's friends (student role) or students (teacher role) panel: sections by the
// letter the server gives each friend, a swipe deletes a friend, a row opens the friend's page.
// In the student role a second header row opens the classmates to add.
class StudentListView : public ContactListView {
public:
    using ContactListView::ContactListView;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string SEARCH();
    static std::string ADD();

    static constexpr int kTagTeacherList = 9527, kTagStudentList = 9528, kTagDelete = 9529;
    static constexpr double kSectionHeaderHeight = 20;

    // The sections: {`indexChar`, `array` of the rows}, in letter order.
    const platform::Value& arrayStudent() const { return arrayStudent_; }

    void handleUISignal_StudentListView(platform::UISignal& signal);

    int numberOfSections(platform::TableView& table) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::string titleForHeader(platform::TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView& table) override;
    std::optional<double> heightForHeader(platform::TableView& table, int section) override;
    bool canEditRow(platform::TableView&, platform::IndexPath) override { return true; }
    void commitDeleteRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

protected:
    std::shared_ptr<platform::View> buildHeader() override;
    void sendListRequest() override;
    void replySucceeded(int tag, const platform::Value& result, const platform::Value& subject) override;

private:
    const platform::Value& rowAt(platform::IndexPath path) const;
    void fillSections(const platform::Value& rows);
    void friendDeleted(const platform::Value& user);

    platform::Value arrayStudent_ = platform::Value::array();
};
