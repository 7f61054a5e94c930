#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

namespace platform {
class SignalTextField;
}

// The users matching a keyword, students or teachers, with their friendship mark; a result
// opens the user's page. The first search runs as the screen is built; a press of the field's
// search button searches the field's text as it then reads.
class SearchUserBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string SEARCH();
    static constexpr int kTag = 9527;
    static constexpr double kStripHeight = 55;

    void setStrKey(std::string key) { strKey_ = std::move(key); }
    const std::string& strKey() const { return strKey_; }
    void setIsSearchTeacher(bool teacher) { isSearchTeacher_ = teacher; }
    bool isSearchTeacher() const { return isSearchTeacher_; }

    const platform::Value& arrayUser() const { return arrayUser_; }
    platform::SignalTextField* searchField() const { return search_.get(); }

    void handleUISignal_SearchUserBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void loadContent();
    void searchKeyword();
    static bool searchedFor(const platform::FormRequest& request, const std::string& keyword);
    void showResults(const platform::Value& result);

    std::string strKey_;
    bool isSearchTeacher_ = false;
    bool searched_ = false;
    platform::Value arrayUser_ = platform::Value::array();
    std::shared_ptr<platform::SignalTextField> search_;
};
