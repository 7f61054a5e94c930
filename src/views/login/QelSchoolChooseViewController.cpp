/*
 * Presents a school chooser inside its own stack: a search bar above a sectioned, indexed table of
 * schools, with a dimming cover over the table while the bar is being edited. The caller passes
 * entries, which present sorts into sections and index titles; choosing a row posts a notice
 * carrying hanzi, pinYin and idStr, which pickOf reads back, and then dismisses the chooser.
 * Typing non-empty text creates a child results controller once, pins it below the search bar and
 * shows it in place of the table; ending editing hides it, restores the bar and clears the text.
 * Views are held weakly, so the accessors return null once the root has gone.
 */
#include "views/login/QelSchoolChooseViewController.h"

#include "core/BarButtonItems.h"
#include "core/FirstLetterOfHanzi.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/Utf16.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/PinEdges.h"
#include "views/login/QelSchoolSearchResultViewController.h"

#include <algorithm>
#include <cctype>

using namespace platform;

namespace {

constexpr double kSearchBarHeight = 44;
// The results list starts this far below the search bar.
constexpr double kResultsSpacing = 15;
constexpr double kCoverAlpha = 0.5;
// Caps of 10 on every side, so backgrounds stretch without distorting their corners.
constexpr EdgeInsets kImageCaps{10, 10, 10, 10};

ImageRef stretchedImage(const std::string& name)
{
    return Image::named(name)->resizable(kImageCaps);
}

}  // namespace

const ClassInfo& QelSchoolChooseViewController::classInfo()
{
    // No signal handlers: everything arrives through delegate, data source and target calls.
    static const ClassInfo info("QelSchoolChooseViewController", &ViewController::classInfo(), {});
    return info;
}

// ---- opening ----

std::shared_ptr<QelSchoolChooseViewController> QelSchoolChooseViewController::present(
    ViewController& over, std::string title, std::vector<ChineseString> entries)
{
    auto chooser = make<QelSchoolChooseViewController>();
    chooser->setTitle(std::move(title));
    // Titles and sections come from the same entries, so section i goes with title i;
    // numberOfSections counts the titles.
    chooser->setSectionIndexTitlesArr(ChineseString::IndexArray(entries));
    chooser->setSectionArr(ChineseString::LetterSortArray(entries));
    // The full list is kept for the results controller, which is given it when first made.
    chooser->setSchoolArray(std::move(entries));
    // The chooser is returned so the caller can hold it; the stack it sits in is named kStackName.
    over.present(make<BoardStack>(kStackName, chooser), true);
    return chooser;
}

ChineseString QelSchoolChooseViewController::makeEntry(const std::string& name, const std::string& id)
{
    ChineseString entry;
    entry.setHanzi(name);
    // The full-letter field is given the name itself, not a pinyin spelling.
    entry.setPinyinAllLetter(name);
    entry.setIdStr(id);
    entry.setPinYin(initialsKey(name));
    return entry;
}

std::string QelSchoolChooseViewController::initialsKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    // One upper-cased letter per UTF-16 unit, so a three-character name gives a three-letter key,
    // and a character outside the BMP gives two letters.
    for (char16_t unit : utf8ToUtf16(name))
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(firstLetterOfHanzi(unit))));
    return key;
}

// ---- the pick ----

void QelSchoolChooseViewController::postPick(const ChineseString& entry)
{
    // The three keys written here are the ones pickOf reads back.
    Value pick = Value::dict();
    pick.set("hanzi", entry.hanzi());
    pick.set("pinYin", entry.pinYin());
    pick.set("idStr", entry.idStr());
    Value userInfo = Value::dict();
    userInfo.set(QelSelectSchool, pick);
    NoticeCenter::shared().post(QelSchoolDidChangeNotification, Value(), userInfo);
}

// The full-letter field is not carried, so an entry read back this way leaves it unset.
ChineseString QelSchoolChooseViewController::pickOf(const Notice& notice)
{
    Value pick = notice.userInfo[QelSelectSchool];
    ChineseString entry;
    entry.setHanzi(pick["hanzi"].toText());
    entry.setPinYin(pick["pinYin"].toText());
    entry.setIdStr(pick["idStr"].toText());
    return entry;
}

// ---- the interface ----

void QelSchoolChooseViewController::loadView()
{
    // The root fills the main screen; the frames set here hold only until layoutInterface runs.
    auto root = make<View>(MainScreen::bounds());
    root->setBackgroundColor(Color::white());

    auto bar = make<SearchBar>(Rect{0, 0, root->width(), kSearchBarHeight});
    bar->setDelegate(this);
    auto table = make<TableView>(Rect{0, kSearchBarHeight, root->width(), root->height() - kSearchBarHeight});
    table->setDataSource(this);
    table->setDelegate(this);
    // Over the list, clear until a search starts: a transparent view takes no touches.
    auto cover = make<Button>(table->frame());
    cover->setBackgroundColor(Color::black());
    cover->setAlpha(0);
    // A touch on the cover ends editing of the search bar.
    cover->addTarget(this, &QelSchoolChooseViewController::coverClick, TouchUpInside);

    // Added in this order so the bar is drawn above the cover and the cover above the table.
    root->addSubview(table);
    root->addSubview(cover);
    root->addSubview(bar);
    tableView_ = table;
    coverBtn_ = cover;
    searchBar_ = bar;
    std::weak_ptr<Responder> weak = weak_from_this();
    // The rule holds the controller only weakly and returns false, without touching this, once the
    // controller is gone.
    root->addLayoutRule([weak, this](View& view) {
        if (!weak.lock()) return false;
        layoutInterface(view);
        return true;
    });
    setView(root);
}

// The search bar sits below the navigation bar, or below the status bar while the navigation
// bar is hidden; the list and the cover fill the rest.
void QelSchoolChooseViewController::layoutInterface(View& root)
{
    BoardStack* stack = navigationController();
    // With a visible navigation bar, top is the status bar height plus kBarHeight; with the bar
    // hidden, only the status bar height.
    const double top = StatusBar::frame().height + (stack && !stack->isNaviBarHidden() ? BoardStack::kBarHeight : 0);
    Rect b = root.bounds();
    if (auto bar = searchBar_.lock()) bar->setFrame({0, top, b.width, kSearchBarHeight});
    // The height is floored at 0, so a root shorter than the bars gives an empty area rather than
    // a negative height.
    Rect below{0, top + kSearchBarHeight, b.width, std::max(0.0, b.height - top - kSearchBarHeight)};
    if (auto table = tableView_.lock()) table->setFrame(below);
    if (auto cover = coverBtn_.lock()) cover->setFrame(below);
}

void QelSchoolChooseViewController::viewDidLoad()
{
    auto closeBtn = BarButtonItems::imageButton("btn_navigation_close", "btn_navigation_close_hl");
    // Without its artwork the button would have no size, and so could not be touched.
    if (closeBtn->frame().width <= 0 || closeBtn->frame().height <= 0) closeBtn->setFrame({0, 0, 44, 44});
    closeBtn->addTarget(this, &QelSchoolChooseViewController::close, TouchUpInside);
    closeBtn->setClosesOnEscape(true);
    closeButton_ = closeBtn;
    navigationItem().setLeftButton(BarButton::custom(closeBtn));
    if (BoardStack* stack = navigationController())
        stack->naviBar()->setBackgroundImage(stretchedImage("bg_navigationBar_normal"));
    tableView()->setSectionIndexColor(Color::black());
    // The cover's frame comes from layoutInterface alone, not from autoresizing.
    coverBtn()->setAutoresizingMask(AutoresizingNone);
    searchBar()->setBackgroundImage(stretchedImage("bg_login_textfield"));
}

// Each accessor returns null once its view has been released.
TableView* QelSchoolChooseViewController::tableView() const { return tableView_.lock().get(); }
Button* QelSchoolChooseViewController::coverBtn() const { return coverBtn_.lock().get(); }
SearchBar* QelSchoolChooseViewController::searchBar() const { return searchBar_.lock().get(); }

void QelSchoolChooseViewController::close() { dismiss(true); }

void QelSchoolChooseViewController::coverClick(Control&)
{
    if (SearchBar* bar = searchBar()) bar->resignFirstResponder();
}

// ---- the list ----

int QelSchoolChooseViewController::numberOfSections(TableView&)
{
    return static_cast<int>(sectionIndexTitlesArr_.size());
}

int QelSchoolChooseViewController::numberOfRows(TableView&, int section)
{
    // A section out of range has zero rows.
    if (section < 0 || static_cast<size_t>(section) >= sectionArr_.size()) return 0;
    return static_cast<int>(sectionArr_[static_cast<size_t>(section)].size());
}

std::shared_ptr<TableViewCell> QelSchoolChooseViewController::cellForRow(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = make<TableViewCell>(CellStyle::Subtitle, kCellIdentifier);
    // at checks the section and the row, and throws on a path outside the lists.
    cell->textLabel()->setText(sectionArr_.at(static_cast<size_t>(path.section)).at(static_cast<size_t>(path.row)).hanzi());
    return cell;
}

std::vector<std::string> QelSchoolChooseViewController::sectionIndexTitles(TableView&) { return sectionIndexTitlesArr_; }

std::string QelSchoolChooseViewController::titleForHeader(TableView&, int section)
{
    if (section < 0 || static_cast<size_t>(section) >= sectionIndexTitlesArr_.size()) return {};
    return sectionIndexTitlesArr_[static_cast<size_t>(section)];
}

void QelSchoolChooseViewController::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    // The row is deselected in any case; the pick is posted only for a row inside its section.
    if (path.row >= numberOfRows(table, path.section)) return;
    // The observer takes the pick before the chooser starts to go.
    postPick(sectionArr_[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)]);
    dismiss(true);
}

// ---- the search ----

void QelSchoolChooseViewController::setBarHidden(bool hidden)
{
    if (BoardStack* stack = navigationController()) stack->setNaviBarHidden(hidden, true);
    // The layout is redone so layoutInterface moves the search bar into the space the navigation
    // bar leaves or takes back.
    if (isViewLoaded()) view()->setNeedsLayout();
}

void QelSchoolChooseViewController::searchBarTextDidBeginEditing(SearchBar& bar)
{
    setBarHidden(true);
    bar.setBackgroundImage(stretchedImage("bg_login_textfield_hl"));
    bar.setShowsCancelButton(true, true);
    // The list is dimmed to half while the search is being edited.
    if (Button* cover = coverBtn()) cover->setAlpha(kCoverAlpha);
}

void QelSchoolChooseViewController::searchBarTextDidChange(SearchBar&, const std::string& text)
{
    if (text.empty()) {
        // Clearing the text hides the results only if they already exist, so it never creates
        // them.
        if (auto* results = searchResultIfMade()) showResults(*results, false);
        return;
    }
    // The first non-empty text creates the results controller.
    QelSchoolSearchResultViewController* results = schoolSearchResult();
    showResults(*results, true);
    results->setSearchText(text);
}

// The results start a little below the bar: the list goes meanwhile, or its top would show in
// the gap, a section header cut in half.
void QelSchoolChooseViewController::showResults(QelSchoolSearchResultViewController& results, bool shown)
{
    results.view()->setHidden(!shown);
    if (TableView* table = tableView()) table->setHidden(shown);
}

void QelSchoolChooseViewController::searchBarCancelButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

void QelSchoolChooseViewController::searchBarTextDidEndEditing(SearchBar& bar)
{
    setBarHidden(false);
    bar.setBackgroundImage(stretchedImage("bg_login_textfield"));
    bar.setShowsCancelButton(false, true);
    if (Button* cover = coverBtn()) cover->setAlpha(0);
    // Unlike the text change, this call creates the results controller if it does not exist yet.
    showResults(*schoolSearchResult(), false);
    bar.setText("");
}

QelSchoolSearchResultViewController* QelSchoolChooseViewController::searchResultIfMade() const
{
    return schoolSearchResult_.lock().get();
}

QelSchoolSearchResultViewController* QelSchoolChooseViewController::schoolSearchResult()
{
    // Made once while the child lives; the pointer is weak, so a child that has gone is made
    // again.
    if (auto made = schoolSearchResult_.lock()) return made.get();
    auto results = make<QelSchoolSearchResultViewController>();
    addChild(results);
    results->setSchoolArray(schoolArray_);
    View* resultsView = results->view();
    view()->addSubview(resultsView->sharedView());
    // The results view is pinned kResultsSpacing, 15, below the search bar.
    pinEdges(*resultsView, searchBar(), kResultsSpacing);
    schoolSearchResult_ = results;
    return results.get();
}
