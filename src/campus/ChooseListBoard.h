#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

// What the chooser's three lists (buildings, floors, classrooms) share: shown as a box inside
// the chooser, never pushed; one request for the rows, sent from the table's row-count query
// while the rows are unset; the rows by name; a tapped row's id kept for the next level's list.
class ChooseListBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kPath = "app/course/get_building_list.action";

    // The parent id sent as `dorm_id` (floor and classroom lists).
    const platform::Value& ID() const { return ID_; }
    // Unset until a reply with `STATUS` 0; then the reply's rows, possibly none.
    const std::optional<std::vector<platform::Value>>& rows() const { return rows_; }
    platform::TableView* table() const { return myTableView.get(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal&) {}
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

protected:
    struct Level {
        const char* type;           // form field `type`
        const char* parentKey;      // user default read into `ID`; none for the buildings
        const char* chosenKey;      // user default the tapped row's id goes to; none for classrooms
        const char* cellIdentifier;
    };
    explicit ChooseListBoard(Level level) : level_(level) {}

    // The asking getter: the rows when set, else one more request and no rows yet.
    const std::vector<platform::Value>& askRows();
    // Tells the delegate of the row tapped, after its id is stored.
    virtual void didChoose(const platform::Value& row) = 0;

private:
    void loadContent();

    Level level_;
    platform::Value ID_;
    std::optional<std::vector<platform::Value>> rows_;
};
