#pragma once

#include "core/ChineseString.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Button;
class Control;
struct Notice;
}  // namespace platform

class QelSchoolSearchResultViewController;

// Posted with no object when the user picks an entry; the user info holds the pick under
// QelSelectSchool.
inline constexpr const char* QelSchoolDidChangeNotification = "QelSchoolDidChangeNotification";
inline constexpr const char* QelSelectSchool = "QelSelectSchool";

// The modal chooser of a school or an academy: the entries in sections by the first letter of
// their keys with a side index, and a search over the names and the initials keys. A pick is
// reported by QelSchoolDidChangeNotification and closes the chooser; the close button closes
// it with no pick.
class QelSchoolChooseViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::SearchBarDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kCellIdentifier = "QelSchoolChooseCell";
    // The name of the plain stack the chooser is shown on.
    static constexpr const char* kStackName = "QelSchoolChoose";

    // Opens a chooser with the title ("选择学校", "选择学院") over the screen: the entries in
    // list order, their section titles and sections, on a stack of its own presented
    // modally. The chooser shown.
    static std::shared_ptr<QelSchoolChooseViewController> present(platform::ViewController& over, std::string title,
                                                                  std::vector<ChineseString> entries);
    // One entry of an opener's list: the name, its full reading (made when first read), the
    // id, and the initials key.
    static ChineseString makeEntry(const std::string& name, const std::string& id);
    // One upper-case first letter per UTF-16 unit of the name ('#' for a unit that is not a
    // Chinese character of the table), as the search matches it.
    static std::string initialsKey(std::string_view name);

    // The entries in list order as the opener built them; the search runs on these.
    void setSchoolArray(std::vector<ChineseString> entries) { schoolArray_ = std::move(entries); }
    const std::vector<ChineseString>& schoolArray() const { return schoolArray_; }
    // Section titles and index letters (IndexArray of the entries).
    void setSectionIndexTitlesArr(std::vector<std::string> titles) { sectionIndexTitlesArr_ = std::move(titles); }
    const std::vector<std::string>& sectionIndexTitlesArr() const { return sectionIndexTitlesArr_; }
    // The sections (LetterSortArray of the entries): cleaned names with their ids.
    void setSectionArr(std::vector<std::vector<ChineseString>> sections) { sectionArr_ = std::move(sections); }
    const std::vector<std::vector<ChineseString>>& sectionArr() const { return sectionArr_; }

    // Tells the observers of QelSchoolDidChangeNotification about a pick: its name, key and
    // id. Its full reading stays out: no observer reads it, and a long name's would take
    // seconds to make at the tap.
    static void postPick(const ChineseString& entry);
    // The pick a notice carries (an empty entry when it carries none).
    static ChineseString pickOf(const platform::Notice& notice);

    // The views of the chooser's interface, once its view is loaded.
    platform::TableView* tableView() const;
    platform::Button* coverBtn() const;
    platform::SearchBar* searchBar() const;
    platform::Button* closeButton() const { return closeButton_.lock().get(); }
    // The results list, made and added as a child the first time it is asked for.
    QelSchoolSearchResultViewController* schoolSearchResult();
    // The results list if it was made already.
    QelSchoolSearchResultViewController* searchResultIfMade() const;

    // Dismisses the chooser without a pick.
    void close();
    // A touch on the dimming cover ends the search's editing.
    void coverClick(platform::Control& sender);

    // ---- the list ----
    int numberOfSections(platform::TableView& table) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView& table) override;
    std::string titleForHeader(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

    // ---- the search bar ----
    void searchBarTextDidBeginEditing(platform::SearchBar& bar) override;
    void searchBarTextDidEndEditing(platform::SearchBar& bar) override;
    void searchBarCancelButtonClicked(platform::SearchBar& bar) override;
    void searchBarTextDidChange(platform::SearchBar& bar, const std::string& text) override;

protected:
    // The chooser's interface: the search bar, the list and the cover over the list.
    void loadView() override;
    void viewDidLoad() override;

private:
    std::vector<ChineseString> schoolArray_;
    std::vector<std::string> sectionIndexTitlesArr_;
    std::vector<std::vector<ChineseString>> sectionArr_;

    std::weak_ptr<platform::TableView> tableView_;
    std::weak_ptr<platform::Button> coverBtn_;
    std::weak_ptr<platform::SearchBar> searchBar_;
    std::weak_ptr<platform::Button> closeButton_;
    std::weak_ptr<QelSchoolSearchResultViewController> schoolSearchResult_;

    void setBarHidden(bool hidden);
    void showResults(QelSchoolSearchResultViewController& results, bool shown);
    void layoutInterface(platform::View& root);
};
