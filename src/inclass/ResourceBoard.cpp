/*
 * Lists the teacher's resources in three tabs: the course list, the own list grouped in expandable
 * folders, and the school list narrowed by the subject filter. Each list is fetched from the
 * server when first needed and kept once a reply arrives. Tapping a row announces the resource on
 * the classroom socket. Media then plays through the movie opener, and anything else is opened
 * from the cache or downloaded, then shown in a ReaderViewController pushed on the in-class stack.
 * As that reader's delegate, the screen resends the resource message with the current page at
 * every page change and every periodic report.
 */
#include "inclass/ResourceBoard.h"

#include "core/LoginStore.h"
#include "core/Navigation.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/FolderHeader.h"
#include "inclass/ReaderViewController.h"
#include "core/ResourceDownload.h"
#include "core/SocketData.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/Log.h"
#include "platform/ui/MovieOpener.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/net/FormRequest.h"
#include "platform/net/JsonWebClient.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

constexpr const char* kResourceCellIdentifier = "ResourceCell";
constexpr double kResourceSelectorWidth = 240, kResourceSelectorHeight = 30, kResourceSelectorTop = 10;
// Below the lists: the in-class tab bar and the navigation bar.
constexpr double kResourceTabbarSpace = 50, kResourceNaviSpace = 64;

// Only these two extensions are played as media; every other type goes down the document path.
bool isMedia(const std::string& type) { return type == "mp4" || type == "mp3"; }

// A folder of the own list keeps its resources under resList.
const Value& folderList(const Value& folder) { return folder["resList"]; }

}  // namespace

ResourceBoard::ResourceBoard() : filter_(*this) {}

ResourceBoard::~ResourceBoard() = default;

const ClassInfo& ResourceBoard::classInfo()
{
    // Screen signals reach handleUISignal_ScreenBoard through this handler table.
    static const ClassInfo info("ResourceBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ResourceBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void ResourceBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The views are built before the filter is set up on its strip and before any request goes
    // out, so every reply finds its table. Only the course list is fetched up front; the own list
    // waits for its tab.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("资源");
        createViews();
        filter_.setUp(*viFilter_, MainScreen::width());
        getSubject();
        getClassData();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
    // The base screen still sees every signal, after this screen has handled it.
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void ResourceBoard::createViews()
{
    const Rect bounds = view()->bounds();
    // The tabs select table1_, table2_ and table3_ in this order, as tabSelected shows.
    tabView_ = make<SegmentedControl>(std::vector<std::string>{"课程资源", "我的资源", "学校资源"});
    tabView_->setFrame({(bounds.width - kResourceSelectorWidth) / 2, kResourceSelectorTop, kResourceSelectorWidth,
                        kResourceSelectorHeight});
    tabView_->setSelectedSegmentIndex(0);
    tabView_->addAction(ValueChanged, [this](Control&) { tabSelected(tabView_->selectedSegmentIndex()); });
    view()->addSubview(tabView_);

    const double selectorBottom = tabView_->frame().maxY();
    // Each list runs from 10 below the selector down to the tab bar and navigation bar. With a
    // 768-high view and the selector ending at 40, that is 768 - 40 - 10 - 50 - 64 = 604 high.
    const Rect list{0, selectorBottom + 10, bounds.width,
                    bounds.height - selectorBottom - 10 - kResourceTabbarSpace - kResourceNaviSpace};
    table1_ = makeTable(list);
    table2_ = makeTable(list);
    // The filter strip sits at the top of the list area, so table3_ starts below it and ends where
    // the other two lists end.
    viFilter_ = make<View>(Rect{0, list.y, bounds.width, SubjectFilter::kStripHeight});
    viFilter_->setBackgroundColor(Color::white());
    view()->addSubview(viFilter_);
    const double schoolTop = viFilter_->frame().maxY();
    table3_ = makeTable({0, schoolTop, bounds.width, list.maxY() - schoolTop});
    // Only the course list shows at first, matching the selected segment 0.
    table2_->setHidden(true);
    viFilter_->setHidden(true);
    table3_->setHidden(true);
}

std::shared_ptr<TableView> ResourceBoard::makeTable(Rect frame)
{
    auto table = make<TableView>(frame);
    table->setRowHeight(kRowHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    return table;
}

void ResourceBoard::tabSelected(int index)
{
    // An index outside the three tabs changes nothing.
    if (index < 0 || index > 2) return;
    table1_->setHidden(index != 0);
    table2_->setHidden(index != 1);
    table3_->setHidden(index != 2);
    viFilter_->setHidden(index != 2);
    // A list that never arrived is asked for again; one that came, even empty, is kept.
    if (index == 0 && arrayClass_.isAbsent()) getClassData();
    if (index == 1 && arrayMy_.isAbsent()) getMyData();
}

void ResourceBoard::touchSchoolBtn()
{
    filter_.touchSchoolBtn(std::dynamic_pointer_cast<ResourceBoard>(shared_from_this()));
}

void ResourceBoard::expand(int section)
{
    const Value& folder = arrayMy_[section];
    // This flips the folder's expand flag, which numberOfRows reads to show either none or all of
    // its rows.
    folder.set("expand", !folder["expand"].toBool());
    table2_->reloadData();
}

// ---- requests ----

void ResourceBoard::getClassData()
{
    // The course and schedule ids come from the current lesson's socket data.
    const Value& lesson = SocketData::sharedInstance().dictSocket();
    ServerRequest::signedIn(this, kClassPath)
        .field("courseId", lesson["courseId"])
        .field("courseSchedId", lesson["courseSchedId"])
        .send(kTagClass);
}

void ResourceBoard::getMyData()
{
    // Only the first 100 entries are asked for, here and for the school list.
    ServerRequest::signedIn(this, kMyPath).field("pageOffset", "0").field("pageSize", "100").send(kTagMy);
}

void ResourceBoard::getSchoolData()
{
    ServerRequest::signedIn(this, kSchoolPath)
        .field("pageOffset", "0")
        .field("pageSize", "100")
        .field("priSubject", filter_.priSubject())
        .field("subSubject", filter_.subSubject())
        .send(kTagSchool);
}

// The school counts the teacher's openings; its answer changes nothing here.
void ResourceBoard::haveTeacherGold()
{
    // This request does not go through handleRequest, and its failure is ignored.
    JsonWebClient client;
    Value parameters = Value::dict({{"scheduleId", SocketData::sharedInstance().dictSocket()["courseSchedId"]},
                                    {"teaId", LoginStore::userId()}});
    client.get(
        std::make_shared<bool>(), LoginStore::schoolServiceURL() + kGoldPath, parameters,
        [](const Value& reply) {
            // Status text "0" is only logged.
            if (ReplyEnvelope(reply).statusText() == "0") debugLog("ResourceBoard: opening counted\n");
        },
        [](const std::string&) {});
}

void ResourceBoard::clearSchoolList()
{
    // The list becomes empty rather than absent, so the table shows no rows.
    arraySchool_ = Value::array();
    table3_->reloadData();
}

// Every request of this screen is one of its lists: a reply, whatever it says, takes down the tip
// on screen (the cast's replies go to the base screen).
void ResourceBoard::handleRequest(FormRequest& request)
{
    // A failure shows the network alert. A pending reply leaves the tip on screen. Any other
    // outcome dismisses the tip, and only a success is stored.
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (reply.failed()) {
        ReplyHandler::showNetworkAlert();
    } else if (reply.outcome != ReplyHandler::Outcome::Pending) {
        ReplyHandler::dismissTip();
        if (reply.succeeded()) handleSuccess(request, reply.envelope.result());
    }
}

void ResourceBoard::handleSuccess(FormRequest& request, const Value& result)
{
    switch (request.tag()) {
    case kTagClass:
        // The result is stored whole, even when empty, so tabSelected does not ask for it again.
        arrayClass_ = result;
        table1_->reloadData();
        break;
    case kTagMy:
        arrayMy_ = result;
        table2_->reloadData();
        break;
    case kTagSchool:
        // A late reply for a former choice would show another subject's resources.
        if (!filter_.isForChoice(request)) return;
        // The school reply keeps its list under resList, unlike the other two lists.
        arraySchool_ = result["resList"];
        table3_->reloadData();
        break;
    // The subject catalogue the filter needs comes back through this screen as well.
    case SubjectFilter::kCatalogueTag:
        filter_.catalogueArrived(result);
        break;
    default:
        break;
    }
}

// ---- lists ----

const Value& ResourceBoard::listOf(TableView& table) const
{
    // Tables are told apart by identity; any table other than the first two is treated as the
    // school list.
    if (&table == table1_.get()) return arrayClass_;
    if (&table == table2_.get()) return arrayMy_;
    return arraySchool_;
}

Value ResourceBoard::recordAt(TableView& table, IndexPath path) const
{
    // The own list has two levels: a section is a folder, and a row is a resource in that folder's
    // resList.
    if (&table == table2_.get()) return folderList(arrayMy_[path.section])[path.row];
    return listOf(table)[path.row];
}

int ResourceBoard::numberOfSections(TableView& table)
{
    // There is one section per folder; a missing or non-array reply shows none.
    if (&table == table2_.get()) return static_cast<int>(arrayMy_.isArray() ? arrayMy_.count() : 0);
    return 1;
}

int ResourceBoard::numberOfRows(TableView& table, int section)
{
    if (&table == table2_.get()) {
        const Value& folder = arrayMy_[section];
        // A collapsed folder shows only its header.
        return folder["expand"].toBool() ? static_cast<int>(folderList(folder).count()) : 0;
    }
    const Value& list = listOf(table);
    return list.isArray() ? static_cast<int>(list.count()) : 0;
}

std::string ResourceBoard::iconName(const std::string& resExtName)
{
    // An extension without an icon of its own, such as "docx", gets the ppt icon.
    for (const char* known : {"pdf", "mp4", "ppt", "mp3", "word", "xls"})
        if (resExtName == known) return resExtName;
    return "ppt";
}

std::shared_ptr<TableViewCell> ResourceBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell(kResourceCellIdentifier);
    if (!cell) cell = make<TableViewCell>(CellStyle::Default, kResourceCellIdentifier);
    Value record = recordAt(table, path);
    cell->imageView()->setImage(Image::named(iconName(record["resExtName"].toText())));
    cell->textLabel()->setText(record["name"].toText());
    return cell;
}

std::optional<double> ResourceBoard::heightForRow(TableView&, IndexPath) { return kRowHeight; }

std::optional<double> ResourceBoard::heightForHeader(TableView& table, int)
{
    // Only the folder list has section headers.
    if (&table == table2_.get()) return kHeaderHeight;
    return 0.0;
}

std::shared_ptr<View> ResourceBoard::viewForHeader(TableView& table, int section)
{
    if (&table != table2_.get()) return nullptr;
    // Tapping a header toggles that section's folder and reloads the list.
    return FolderHeader::make(table.width(), section, arrayMy_[section], ContentMode::Center,
                              [this, section] { expand(section); });
}

// ---- a tap on a resource ----

void ResourceBoard::sendResourceMessage(const Value& subject)
{
    // Every resource message has this shape: the record under SUBJECT beside STATUS "0" and FLAG
    // "2". showPDF gives the reader the same shape.
    SocketData::sharedInstance().sendSocketData(Value::dict({{"STATUS", "0"}, {"FLAG", "2"}, {"SUBJECT", subject}}));
}

void ResourceBoard::didSelectRow(TableView& table, IndexPath path)
{
    Value record = recordAt(table, path);
    // Each tap counts an opening, whatever the resource's type.
    haveTeacherGold();
    table.deselectRow(path, true);
    resExtName_ = record["resExtName"].toText();
    const std::string address = record["playUrlIos"].toText();
    // Media is announced and played at once; it has no pages to report.
    if (isMedia(resExtName_)) {
        sendResourceMessage(record);
        MovieOpener::open(address, Navigation::classScreen());
        return;
    }
    showDocument(record, address);
}

// The classroom shows the document at the tap, whatever becomes of the phone's download.
void ResourceBoard::showDocument(const Value& record, const std::string& address)
{
    // The record starts at page 1 as a fresh message, not a keep-alive.
    record.set("pageNo", "1");
    record.set("KEEPALIVE", "0");
    dictSelResource_ = record;
    // The socket gets a deep copy, while dictSelResource_ keeps the record for later page reports.
    sendResourceMessage(record.deepCopy());

    const std::string key = ResourceDownload::cacheKey(address);
    // A cached file opens at once, with no loading toast and no download.
    if (KeyFileCache::shared().has(key)) {
        openPDF(KeyFileCache::shared().pathForKey(key));
        return;
    }
    // A download still running for an earlier tap is cancelled and dropped before the new one
    // starts, so only one download is active at a time.
    if (resourceDownload_) resourceDownload_->cancelRequests();
    resourceDownload_.reset();
    ToastCenter::shared().showLoading(kLoadingTip, view());
    resourceDownload_ = std::make_unique<ResourceDownload>();
    resourceDownload_->setDelegate(this);
    resourceDownload_->downloadResource(address);
}

void ResourceBoard::downloadSuccess(const std::string& address)
{
    // The file is looked up under the same key that showDocument checked.
    openPDF(KeyFileCache::shared().pathForKey(ResourceDownload::cacheKey(address)));
}

void ResourceBoard::openPDF(const std::string& path)
{
    // Opened off the run loop: a file of any shape leaves the screen answering meanwhile.
    std::weak_ptr<Responder> weak = weak_from_this();
    PdfDocument::openAsync(path, [this, weak](std::shared_ptr<PdfDocument> document) {
        if (weak.lock()) showPDF(std::move(document));
    });
}

void ResourceBoard::showPDF(std::shared_ptr<PdfDocument> document)
{
    // create gives nothing without a document, and then nothing is pushed.
    auto reader = ReaderViewController::create(document);
    if (!reader) return;
    // The reader's own message reuses the selected record as a fresh report, not a keep-alive.
    dictSelResource_.set("KEEPALIVE", "0");
    reader->setDicSource(Value::dict({{"STATUS", "0"}, {"FLAG", "2"}, {"SUBJECT", dictSelResource_}}));
    reader->setDelegate(this);
    reader->view()->setFrame(view()->bounds());
    Navigation::pushInClass(reader, true);
}

void ResourceBoard::showCurrentPage(int page, bool isAutoTimer)
{
    // A timer report sends KEEPALIVE "1" and a page change sends "0". Both resend the whole record
    // with the new page number.
    dictSelResource_.set("pageNo", page);
    dictSelResource_.set("KEEPALIVE", isAutoTimer ? "1" : "0");
    sendResourceMessage(dictSelResource_);
}
