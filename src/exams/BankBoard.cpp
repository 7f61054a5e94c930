/*
 * Runs a three-pane bank screen. CREATE_VIEWS builds a segmented control over three tables plus a
 * subject strip, and asks for the subject catalogue and the lesson list. Each reply is stored by
 * its request tag and reloads its own table. The data-source methods tell the tables apart by
 * pointer and map each one to its array. SubjectFilter owns the strip and the catalogue, and
 * decides whether a school reply matches the current choice. A tapped row goes to the subclass's
 * detailScreenFor and is pushed on the class stack.
 */
#include "exams/BankBoard.h"

#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "exams/BankCellPrototypes.h"
#include "core/FolderHeader.h"
#include "core/SocketData.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

// The control is centred horizontally, and the tables start kSelectorGap below it.
constexpr double kSelectorWidth = 240, kSelectorHeight = 30, kSelectorTop = 10, kSelectorGap = 10;
// Below the lists: the in-class tab bar and the navigation bar.
constexpr double kTabbarSpace = 50, kNaviSpace = 64;

}  // namespace

// kind_ is a reference, so the BankKind must outlive the board. filter_ gets *this while the board
// is still being built.
BankBoard::BankBoard(const BankKind& kind) : kind_(kind), filter_(*this) {}

BankBoard::~BankBoard() = default;

const ClassInfo& BankBoard::classInfo()
{
    static const ClassInfo info("BankBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &BankBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void BankBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle(kind_.title);
        // loadContent must run first: the lesson reply reloads table1_, which it creates.
        loadContent();
        getClassData();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
    // The base handler runs after this one for every signal, handled or not.
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void BankBoard::loadContent()
{
    const Rect bounds = view()->bounds();
    const auto& titles = kind_.paneTitles;
    // Only the first three pane titles are used, one per segment.
    tabView_ = make<SegmentedControl>(std::vector<std::string>{titles[0], titles[1], titles[2]});
    tabView_->setFrame({(bounds.width - kSelectorWidth) / 2, kSelectorTop, kSelectorWidth, kSelectorHeight});
    tabView_->setSelectedSegmentIndex(0);
    tabView_->addAction(ValueChanged, [this](Control&) { tabValueChange(tabView_->selectedSegmentIndex()); });
    view()->addSubview(tabView_);

    const double selectorBottom = tabView_->frame().maxY();
    // The list area fills the height left after the control, the gap and the two bars. For
    // example, height 667 with the control ending at 40 gives y 50 and height 667-40-10-50-64 =
    // 503.
    const Rect list{0, selectorBottom + kSelectorGap, bounds.width,
                    bounds.height - selectorBottom - kSelectorGap - kTabbarSpace - kNaviSpace};
    // Tables 1 and 2 share one frame, and only one of them is ever shown.
    table1_ = makeTable(list, BankCellPrototypes::kIdentifiers[0]);
    table2_ = makeTable(list, BankCellPrototypes::kIdentifiers[1]);
    // The filter strip sits at the top of the list area, so table 3 starts below it and is shorter
    // by the strip's height.
    viFilter_ = make<View>(Rect{0, list.y, bounds.width, SubjectFilter::kStripHeight});
    viFilter_->setBackgroundColor(Color::white());
    view()->addSubview(viFilter_);
    const double schoolTop = viFilter_->frame().maxY();
    table3_ = makeTable({0, schoolTop, bounds.width, list.height - viFilter_->height()},
                        BankCellPrototypes::kIdentifiers[2]);
    // Pane 0 is visible at start, matching segment 0.
    table2_->setHidden(true);
    viFilter_->setHidden(true);
    table3_->setHidden(true);

    // The strip is set up before the catalogue request goes out.
    filter_.setUp(*viFilter_, MainScreen::width());
    getSubject();
}

std::shared_ptr<TableView> BankBoard::makeTable(Rect frame, const char* cellIdentifier)
{
    auto table = make<TableView>(frame);
    table->setRowHeight(kRowHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    InterfaceResource::main().registerCells(*table, {cellIdentifier});
    view()->addSubview(table);
    return table;
}

// A switch only shows and hides: a table is reloaded when its reply arrives.
void BankBoard::tabValueChange(int index)
{
    // Indexes outside 0–2 change nothing at all.
    if (index < 0 || index > 2) return;
    table1_->setHidden(index != 0);
    table2_->setHidden(index != 1);
    table3_->setHidden(index != 2);
    viFilter_->setHidden(index != 2);
    // The mine list is asked for only while absent. A failed or no-data reply leaves it absent, so
    // the next switch asks again.
    if (index == 1 && arrayMine_.isAbsent()) getMyData();
    // Without refetchesOnSwitch, a switch fetches nothing for the lesson and school panes.
    if (!kind_.refetchesOnSwitch) return;
    if (index == 0) getClassData();
    if (index == 2) getSchoolData();
}

void BankBoard::touchSchoolBtn()
{
    // shared_from_this requires the board to be owned by a shared_ptr already. The cast gives the
    // filter the BankBoard type.
    filter_.touchSchoolBtn(std::dynamic_pointer_cast<BankBoard>(shared_from_this()));
}

void BankBoard::subSubjectChosen()
{
    // Without emptiesOnSubTap, the old school list stays on screen until the new reply replaces
    // it.
    if (kind_.emptiesOnSubTap) clearSchoolList();
}

void BankBoard::clearSchoolList()
{
    // An empty array rather than absent: numberOfRows then gives 0.
    arraySchool_ = Value::array();
    table3_->reloadData();
}

void BankBoard::expand(int section)
{
    // Toggles the folder's "expand" flag inside arrayMine_ itself. A missing flag reads false, so
    // the first tap expands.
    const Value& folder = arrayMine_[section];
    folder.set("expand", !folder["expand"].toBool());
    table2_->reloadData();
}

// ---- requests ----

void BankBoard::getClassData()
{
    // The lesson's ids come from the socket's current lesson dictionary.
    const Value& lesson = SocketData::sharedInstance().dictSocket();
    // The question bank's lesson list goes with the user's id and without the session.
    ServerRequest request = kind_.sessionOnClassList ? ServerRequest::signedIn(this, kind_.classPath)
                                                     : std::move(ServerRequest::anonymous(this, kind_.classPath).userId());
    request.field("courseId", lesson["courseId"]).field("courseSchedId", lesson["courseSchedId"]).send(kTagClass);
}

void BankBoard::getMyData()
{
    // Only the first 100 records are asked for, at offset 0; the same holds for the school list.
    ServerRequest::signedIn(this, kind_.myPath).field("pageOffset", "0").field("pageSize", "100").send(kTagMy);
}

void BankBoard::getSchoolData()
{
    ServerRequest::signedIn(this, kind_.schoolPath)
        .field("pageOffset", "0")
        .field("pageSize", "100")
        .field("priSubject", filter_.priSubject())
        .field("subSubject", filter_.subSubject())
        .send(kTagSchool);
}

// No server message ever shows. Every request of this screen is one of its lists: a reply,
// whatever it says, takes down the tip on screen (the cast's replies go to the base screen).
void BankBoard::handleRequest(FormRequest& request)
{
    // Failure shows the network alert and leaves the tip up. Pending does nothing. Any other
    // outcome dismisses the tip, but only success or (with redrawsOnNoData) no data go further.
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (reply.failed()) {
        ReplyHandler::showNetworkAlert();
    } else if (reply.outcome != ReplyHandler::Outcome::Pending) {
        ReplyHandler::dismissTip();
        if (reply.succeeded())
            handleSuccess(request, reply.envelope.result());
        else if (reply.outcome == ReplyHandler::Outcome::NoData && kind_.redrawsOnNoData)
            table3_->reloadData();
    }
}

void BankBoard::handleSuccess(FormRequest& request, const Value& result)
{
    // Replies are routed by request tag; unknown tags are ignored.
    switch (request.tag()) {
    case kTagClass:
        arrayClass_ = result;
        table1_->reloadData();
        break;
    case kTagMy:
        arrayMine_ = result;
        table2_->reloadData();
        break;
    case kTagSchool:
        // A late reply for a former choice would show another subject's list.
        if (!filter_.isForChoice(request)) return;
        // The school reply nests its list under kind_.listKey, while the lesson and mine replies
        // are stored whole.
        arraySchool_ = result[kind_.listKey];
        table3_->reloadData();
        break;
    case SubjectFilter::kCatalogueTag:
        filter_.catalogueArrived(result);
        break;
    default:
        break;
    }
}

// ---- tables ----

const Value& BankBoard::listOf(TableView& table) const
{
    // Any table other than table1_ maps to the school list; table2_ never reaches here, because
    // recordAt and numberOfRows handle it first.
    if (&table == table1_.get()) return arrayClass_;
    return arraySchool_;
}

Value BankBoard::recordAt(TableView& table, IndexPath path) const
{
    // A mine row is record `row` of the list stored under listKey in folder `section`.
    if (&table == table2_.get()) return arrayMine_[path.section][kind_.listKey][path.row];
    return listOf(table)[path.row];
}

const char* BankBoard::cellIdentifierOf(TableView& table) const
{
    if (&table == table1_.get()) return BankCellPrototypes::kIdentifiers[0];
    if (&table == table2_.get()) return BankCellPrototypes::kIdentifiers[1];
    return BankCellPrototypes::kIdentifiers[2];
}

int BankBoard::numberOfSections(TableView& table)
{
    // One section per folder, and none before the list is an array.
    if (&table == table2_.get()) return static_cast<int>(arrayMine_.isArray() ? arrayMine_.count() : 0);
    return 1;
}

int BankBoard::numberOfRows(TableView& table, int section)
{
    // A collapsed folder has zero rows, but its header still shows.
    const Value& list = &table == table2_.get()
                            ? (arrayMine_[section]["expand"].toBool() ? arrayMine_[section][kind_.listKey] : Value())
                            : listOf(table);
    return list.isArray() ? static_cast<int>(list.count()) : 0;
}

std::shared_ptr<TableViewCell> BankBoard::cellForRow(TableView& table, IndexPath path)
{
    const char* identifier = cellIdentifierOf(table);
    auto cell = table.dequeueReusableCell(identifier);
    // If dequeuing gives no cell, the cell is built in code from the same identifier.
    if (!cell) cell = BankCellPrototypes::make(identifier);
    // Subviews are found by tag, and a missing one is skipped. Every row shows the same
    // kind_.rowImage.
    if (auto* image = dynamic_cast<ImageView*>(cell->contentView()->viewWithTag(BankCellPrototypes::kImageTag))) {
        image->setBackgroundColor(Color::clear());
        image->setImage(Image::named(kind_.rowImage));
    }
    if (auto* name = dynamic_cast<Label*>(cell->contentView()->viewWithTag(BankCellPrototypes::kNameTag)))
        name->setText(recordAt(table, path)["name"].toText());
    return cell;
}

std::optional<double> BankBoard::heightForRow(TableView&, IndexPath) { return kRowHeight; }

std::optional<double> BankBoard::heightForHeader(TableView& table, int)
{
    // Only the folders table has headers; the other tables get height 0.
    return &table == table2_.get() ? FolderHeader::kHeight : 0.0;
}

std::shared_ptr<View> BankBoard::viewForHeader(TableView& table, int section)
{
    if (&table != table2_.get()) return nullptr;
    // The header's tap callback keeps its own section number and toggles just that folder.
    return FolderHeader::make(table.width(), section, arrayMine_[section],
                              kind_.folderImageFills ? ContentMode::ScaleToFill : ContentMode::Center,
                              [this, section] { expand(section); });
}

void BankBoard::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    Value record = recordAt(table, path);
    auto screen = detailScreenFor(record);
    BoardStack* stack = Navigation::classStack();
    // Without a screen or a class stack, a tap only deselects.
    if (screen && stack) stack->push(screen, true);
}
