/*
 * Searches the school chooser's entries and lists the matches. setSchoolArray folds each entry's
 * name and key once into folded_, which stays index-parallel with schoolArray_. setSearchText
 * folds the search text and keeps, in list order, every entry whose folded name or key contains
 * it, then reloads the list if its view is loaded. A row tap posts that entry through the
 * chooser's notification and then dismisses.
 */
#include "views/login/QelSchoolSearchResultViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "views/login/QelSchoolChooseViewController.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cstdio>

using namespace platform;

namespace {

// The text in a form where case and accents no longer count: case-folded, then decomposed
// with the combining marks dropped.
std::u16string foldForSearch(const std::string& text)
{
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Case is folded before decomposing, so upper- and lower-case accented letters end the same
    // way: "É" folds to "é", NFD splits that into "e" plus a combining acute, and the mark is
    // dropped below, leaving "e".
    unicode.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString decomposed = nfd->normalize(unicode, status);
        // If the normalizer can't be had or fails, the case-folded text is used as it is, with its
        // marks not split off.
        if (U_SUCCESS(status)) unicode = decomposed;
    }
    std::u16string folded;
    folded.reserve(static_cast<size_t>(unicode.length()));
    // Steps by code point, so a surrogate pair is kept or dropped whole; U16_LENGTH gives 1 or 2
    // units.
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        const int32_t units = U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK)
            folded.append(reinterpret_cast<const char16_t*>(unicode.getBuffer()) + i, static_cast<size_t>(units));
        i += units;
    }
    return folded;
}

// A found range must have a length: a text of nothing but accents matches nothing.
bool contains(const std::u16string& haystack, const std::u16string& needle)
{
    return !needle.empty() && haystack.find(needle) != std::u16string::npos;
}

}  // namespace

const ClassInfo& QelSchoolSearchResultViewController::classInfo()
{
    static const ClassInfo info("QelSchoolSearchResultViewController", &ViewController::classInfo(), {});
    return info;
}

void QelSchoolSearchResultViewController::loadView()
{
    tableView_ = make<TableView>(MainScreen::bounds(), TableStyle::Plain);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    setView(tableView_);
}

void QelSchoolSearchResultViewController::setSchoolArray(std::vector<ChineseString> entries)
{
    schoolArray_ = std::move(entries);
    // folded_ must match schoolArray_ index by index, because setSearchText reads folded_[i] for
    // schoolArray_[i]; clearing it drops the forms of the old list.
    folded_.clear();
    folded_.reserve(schoolArray_.size());
    for (const ChineseString& entry : schoolArray_)
        folded_.push_back({foldForSearch(entry.hanzi()), foldForSearch(entry.pinYin())});
}

bool QelSchoolSearchResultViewController::matches(const ChineseString& entry, const std::string& text)
{
    const std::u16string needle = foldForSearch(text);
    // Folds both fields of the entry on every call, unlike setSearchText, which uses the forms
    // cached by setSchoolArray.
    return contains(foldForSearch(entry.hanzi()), needle) || contains(foldForSearch(entry.pinYin()), needle);
}

void QelSchoolSearchResultViewController::setSearchText(const std::string& text)
{
    searchText_ = text;
    resultSchools_.clear();
    // A text that folds to nothing, such as an empty one, matches no entry, so the results become
    // empty.
    const std::u16string needle = foldForSearch(text);
    for (size_t i = 0; i < schoolArray_.size(); ++i)
        if (contains(folded_[i].hanzi, needle) || contains(folded_[i].pinYin, needle))
            resultSchools_.push_back(schoolArray_[i]);
    // Before the view is loaded there is no table to reload; the first load asks the data source
    // for the current results.
    if (isViewLoaded()) tableView_->reloadData();
}

int QelSchoolSearchResultViewController::numberOfRows(TableView&, int)
{
    return static_cast<int>(resultSchools_.size());
}

std::shared_ptr<TableViewCell> QelSchoolSearchResultViewController::cellForRow(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = make<TableViewCell>(CellStyle::Subtitle, kCellIdentifier);
    // at() throws for a row outside the results rather than reading past them.
    cell->textLabel()->setText(resultSchools_.at(static_cast<size_t>(path.row)).hanzi());
    return cell;
}

std::string QelSchoolSearchResultViewController::titleForHeader(TableView&, int)
{
    char header[64];
    // The header is rebuilt on each call from the current count, e.g. 3 matches give "共有3个搜索结果".
    std::snprintf(header, sizeof header, "共有%ld个搜索结果", static_cast<long>(resultSchools_.size()));
    return header;
}

void QelSchoolSearchResultViewController::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    // A row that is no longer among the results posts nothing and leaves the chooser open.
    if (path.row < 0 || static_cast<size_t>(path.row) >= resultSchools_.size()) return;
    // The observer takes the pick before the chooser starts to go.
    QelSchoolChooseViewController::postPick(resultSchools_[static_cast<size_t>(path.row)]);
    dismiss(true);
}
