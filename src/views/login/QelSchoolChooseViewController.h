#pragma once

#include "core/ChineseString.h"
#include "platform/ui/ViewController.h"

#include <string>
#include <vector>

namespace platform {
struct Notice;
}

// Posted with no object when the user picks an entry; the user info holds the pick under
// QelSelectSchool.
inline constexpr const char* QelSchoolDidChangeNotification = "QelSchoolDidChangeNotification";
inline constexpr const char* QelSelectSchool = "QelSelectSchool";

// The modal chooser of a school or an academy: a list in sections by first letter with a side
// index and a search. For now it keeps what its opener gives it.
class QelSchoolChooseViewController : public platform::ViewController {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setSchoolArray(std::vector<ChineseString> entries) { schoolArray_ = std::move(entries); }
    const std::vector<ChineseString>& schoolArray() const { return schoolArray_; }
    void setSectionIndexTitlesArr(std::vector<std::string> titles) { sectionIndexTitlesArr_ = std::move(titles); }
    const std::vector<std::string>& sectionIndexTitlesArr() const { return sectionIndexTitlesArr_; }
    void setSectionArr(std::vector<std::vector<ChineseString>> sections) { sectionArr_ = std::move(sections); }
    const std::vector<std::vector<ChineseString>>& sectionArr() const { return sectionArr_; }

    // Tells the observers of QelSchoolDidChangeNotification about a pick.
    static void postPick(const ChineseString& entry);
    // The pick a notice carries (an empty entry when it carries none).
    static ChineseString pickOf(const platform::Notice& notice);

private:
    std::vector<ChineseString> schoolArray_;
    std::vector<std::string> sectionIndexTitlesArr_;
    std::vector<std::vector<ChineseString>> sectionArr_;
};
