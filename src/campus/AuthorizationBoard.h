#pragma once

#include "campus/StudentModel.h"
#include "core/BaseBoard.h"
#include "core/ChineseString.h"
#include "platform/base/Value.h"

#include <map>
#include <string>
#include <vector>

// The sign-assistant right of one lesson: the lesson's students in sections by the first letter
// of their names, one of whom the teacher may give the right to take the sign-in, or take it
// back. Students are told apart by their roll-call rows, never by their names.
class AuthorizationBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagGrant = 10001;
    static constexpr int kTagWithdraw = 10002;

    void setStudentArray(platform::Value rows) { studentArray_ = std::move(rows); }
    void setStudentPower(std::string stuId) { studentPower_ = std::move(stuId); }

    const std::vector<StudentModel>& dataArray() const { return dataArray_; }
    const std::vector<std::string>& indexArray() const { return indexArray_; }
    const std::vector<std::vector<ChineseString>>& letterResultArray() const { return letterResultArray_; }
    // The `stuId` of the student shown holding the right; empty when none.
    const std::string& chosenStuId() const { return chosenStuId_; }
    // The student of a list place: its name record carries the roll-call row's index.
    const StudentModel* studentAt(platform::IndexPath path) const;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfSections(platform::TableView& table) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::string titleForHeader(platform::TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView& table) override;
    std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 50; }
    std::optional<double> heightForHeader(platform::TableView&, int) override { return 20; }

private:
    void loadContent();
    void selectStudent();
    void tapped(platform::IndexPath path, bool selected);
    void authorizatonName(const StudentModel& student);
    void cancelAthorizatonName(const StudentModel& student);
    void send(const StudentModel& student, const std::string& signAssistantId, int tag,
              const std::string& choiceBefore);
    void reloadList();

    platform::Value studentArray_ = platform::Value::array();
    std::string studentPower_;
    std::vector<StudentModel> dataArray_;
    std::vector<std::string> indexArray_;
    std::vector<std::vector<ChineseString>> letterResultArray_;
    std::string chosenStuId_;
    // What each grant or withdrawal on its way replaced, to put back should it not go through.
    std::map<const platform::FormRequest*, std::string> choiceBefore_;
};
