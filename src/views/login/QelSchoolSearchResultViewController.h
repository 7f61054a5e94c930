#pragma once

#include "core/ChineseString.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// The results of the school chooser's search: one plain list of the entries whose name or
// initials key holds the search text, ignoring case and accents, under a header that counts
// them. A pick is reported with the entry as the chooser's opener built it, and closes the
// chooser.
class QelSchoolSearchResultViewController : public platform::ViewController,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kCellIdentifier = "QelSchoolSearchResultCell";

    // The entries searched, in list order.
    void setSchoolArray(std::vector<ChineseString> entries);
    const std::vector<ChineseString>& schoolArray() const { return schoolArray_; }

    // Filters the entries by the text and shows the matches.
    void setSearchText(const std::string& text);
    const std::string& searchText() const { return searchText_; }
    const std::vector<ChineseString>& resultSchools() const { return resultSchools_; }

    // Whether the text occurs in the name or in the initials key, case and accents ignored.
    static bool matches(const ChineseString& entry, const std::string& text);

    platform::TableView* tableView() const { return tableView_.get(); }

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::string titleForHeader(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

protected:
    void loadView() override;

private:
    // An entry's name and key folded for matching, made once per list rather than per keystroke.
    struct Folded {
        std::u16string hanzi;
        std::u16string pinYin;
    };

    std::string searchText_;
    std::vector<ChineseString> schoolArray_;
    std::vector<Folded> folded_;
    std::vector<ChineseString> resultSchools_;
    std::shared_ptr<platform::TableView> tableView_;
};
