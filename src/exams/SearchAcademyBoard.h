#pragma once

#include "core/BaseBoard.h"
#include "core/SubjectPicker.h"
#include "platform/base/Value.h"

#include <memory>

class SubjectFilterOwner;

// The subject picker ("学院"), made from "Main": the catalogue's subjects in the server's order;
// a row returns to the first screen of the stack and hands the subject to the owner, the back
// button returns one screen and chooses nothing.
class SearchAcademyBoard : public BaseBoard, public SubjectPicker {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kCellIdentifier = "cellAcademy";

    void setArrayAcademy(const platform::Value& list) override { arrayAcademy_ = list; }
    const platform::Value& arrayAcademy() const { return arrayAcademy_; }
    void setMainCtrl(std::shared_ptr<SubjectFilterOwner> owner) override { mainCtrl_ = std::move(owner); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void buildList();

    platform::Value arrayAcademy_;
    std::shared_ptr<SubjectFilterOwner> mainCtrl_;
};
