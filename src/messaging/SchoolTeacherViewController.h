#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// The user's work mates grouped under their schools, each school a section that opens and
// closes with a tap on its header; a teacher opens that teacher's page. Made from "Main"; the
// list is asked for at every appearance, so every school shows closed again after it.
class SchoolTeacherViewController : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string EXPAND();
    static constexpr const char* kPath = "app/friend/teacher_get_work_mate.action";
    static constexpr int kTag = 9527;

    const platform::Value& arraySchool() const { return arraySchool_; }

    void handleUISignal_SchoolTeacherViewController(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfSections(platform::TableView& table) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForHeader(platform::TableView& table, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void buildList();
    const platform::Value& school(int section) const;

    platform::Value arraySchool_ = platform::Value::array();
};
