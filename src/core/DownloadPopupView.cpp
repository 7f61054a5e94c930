/*
 * Lists a lesson's rows in a table over a stretched background and runs at most one file download
 * at a time. The guard is the locator's shared isDownloading flag. A row's DOWNLOAD signal reaches
 * the handler, then startDownload. The fetch reports to downloadEnded, which clears the flag and
 * reloads the rows so their states follow; after a stored file it reports the download to the
 * school service, and a confirmed reply posts kReloadCount. The close button and the rows' other
 * signals name the host board chosen by isCurriculum_. isVideo_ and isCurriculum_ are read when
 * loadContent builds the title and close button, so they are set before it.
 */
#include "core/DownloadPopupView.h"

#include "core/BaseButton.h"
#include "core/CacheFileFetch.h"
#include "core/LoginStore.h"
#include "core/ReplyEnvelope.h"
#include "core/ReplyHandler.h"
#include "core/DownloadPopupCell.h"
#include "core/QelModelLocator.h"
#include "platform/base/NoticeCenter.h"
#include "platform/net/JsonWebClient.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

constexpr const char* kDownloadCellIdentifier = "DownloadPopupCell";
constexpr double kBackgroundWidth = 283, kBackgroundHeight = 250;
const Color kTitleGrey = Color::rgb(83, 83, 83);

QelModelLocator& locator() { return QelModelLocator::shareModelLocator(); }

}  // namespace

DownloadPopupView::DownloadPopupView(Rect frame) : View(frame) {}

// Only a running fetch clears the flag here; a fetch that has ended already cleared it in
// downloadEnded.
DownloadPopupView::~DownloadPopupView()
{
    // A download ends with its popup; the next one may start.
    if (download_ && download_->running()) locator().setIsDownloading(false);
}

const ClassInfo& DownloadPopupView::classInfo()
{
    // Keyed by the one signal, not by the row's class: the rows' other signals go on to the host.
    static const ClassInfo info("DownloadPopupView", &View::classInfo(),
                                {
                                    handler("DownloadPopupCell_DOWNLOAD", &DownloadPopupView::handleUISignal_DownloadPopupCell),
                                });
    return info;
}

std::string DownloadPopupView::hostSignal(bool isCurriculum, const std::string& name)
{
    return signalName(isCurriculum ? "CurriculumBoard" : "ClassDetailBoard", name);
}

void DownloadPopupView::loadContent()
{
    // Centred vertically at a fixed x of 18: in a popup 600 high the background starts at y (600 -
    // 250) / 2 = 175.
    Rect bg{18, (height() - kBackgroundHeight) / 2, kBackgroundWidth, kBackgroundHeight};
    auto background = make<ImageView>(bg);
    background->setImage(Image::named("student_popup")->stretchable(65, 50));
    background->setContentMode(ContentMode::ScaleToFill);
    background->setUserInteractionEnabled(false);
    addSubview(background);

    auto close = BaseButton::initBaseBtn(Image::named("student_close"), nullptr);
    // The top-right corner of the background: x = 18 + 283 - 35 = 266.
    close->setFrame({bg.x + bg.width - 35, bg.y + 2, 35, 35});
    // The close signal carries whether this popup lists videos.
    close->setSignal(hostSignal(isCurriculum_, "CLOSE"), Value(isVideo_));
    close->setClosesOnEscape(true);
    addSubview(close);

    auto title = make<Label>(Rect{bg.x + 20, bg.y + 3, 200, 35});
    title->setText(isVideo_ ? "播放课件" : "下载讲义");
    title->setFont(Font::system(14));
    title->setTextColor(kTitleGrey);
    title->setTextAlignment(TextAlignment::Left);
    addSubview(title);

    // The table sits under the 35-high title strip, inside the 250-high background.
    myTableView_ = make<TableView>(Rect{bg.x + 2, bg.y + 35, 279, 214});
    myTableView_->setBackgroundColor(Color::clear());
    myTableView_->setRowHeight(50);
    myTableView_->setDataSource(this);
    myTableView_->setDelegate(this);
    addSubview(myTableView_);
}

int DownloadPopupView::numberOfRows(TableView&, int) { return static_cast<int>(arrayData_.count()); }

std::shared_ptr<TableViewCell> DownloadPopupView::cellForRow(TableView& table, IndexPath path)
{
    // Only a new cell gets initSelf; a reused one is already built.
    auto cell = std::dynamic_pointer_cast<DownloadPopupCell>(table.dequeueReusableCell(kDownloadCellIdentifier));
    if (!cell) {
        cell = make<DownloadPopupCell>(CellStyle::Default, kDownloadCellIdentifier);
        cell->initSelf();
    }
    // Every field is set again on each call, so nothing from the row a reused cell showed before
    // stays.
    Value record = arrayData_.at(static_cast<size_t>(path.row));
    cell->setDict(record);
    cell->setIsCurriculum(isCurriculum_);
    cell->setIsVideo(isVideo_);
    // A row shows as downloading only while the fetch runs and its key matches this record's key.
    cell->setIsDownloading(download_ && download_->running() &&
                           download_->key() == DownloadPopupCell::cacheKey(record));
    cell->load();
    return cell;
}

void DownloadPopupView::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    // No signal when the table has no cell at that row or the cell is of another class.
    if (auto* cell = dynamic_cast<DownloadPopupCell*>(table.cellForRow(path))) cell->sendRowSignal();
}

void DownloadPopupView::handleUISignal_DownloadPopupCell(UISignal& signal)
{
    // The table routes only this signal here, but the check still drops any other signal with the
    // same handler name.
    if (signal.is(DownloadPopupCell::DOWNLOAD())) startDownload(signal.object());
}

void DownloadPopupView::startDownload(const Value& record)
{
    // The flag is the locator's, so a download started from another popup also blocks this one.
    if (locator().isDownloading()) {
        ToastCenter::shared().showMessage(kWaitTip);
        return;
    }
    // Set before the fetch starts, and cleared either in downloadEnded or in the destructor.
    locator().setIsDownloading(true);
    // Address and key are the record's at the tap: rows are reused as the list scrolls.
    download_ = std::make_unique<CacheFileFetch>(
        DownloadPopupCell::downloadAddress(record), DownloadPopupCell::cacheKey(record),
        [this, record](bool stored) { downloadEnded(record, stored); });
    download_->start();
    // The reload makes the tapped row show its downloading state.
    myTableView_->reloadData();
}

void DownloadPopupView::downloadEnded(const Value& record, bool stored)
{
    // Cleared on both outcomes, so a failed download does not block the next one.
    locator().setIsDownloading(false);
    if (!stored) ReplyHandler::showNetworkAlert();
    myTableView_->reloadData();
    // Only a stored file is counted.
    if (stored) downloadSoucreCount(record);
}

// The school counts downloads; only a confirmed count refreshes the host's counters.
void DownloadPopupView::downloadSoucreCount(const Value& record)
{
    JsonWebClient client;
    client.setHeader("sessionId", LoginStore::sessionId().toText());
    Value parameters = Value::dict({{"id", LoginStore::userId()}, {"resId", record["resId"]}});
    // The reply callback holds its own copy of the record, so the record stays available after
    // this method and the popup are gone.
    auto keep = std::make_shared<Value>(record);
    client.get(
        keep, LoginStore::schoolServiceURL() + kLogPath, parameters,
        [keep](const Value& reply) {
            // Only status "0" posts; any other status and any transport error are dropped without
            // notice.
            if (ReplyEnvelope(reply).statusText() == "0") NoticeCenter::shared().post(kReloadCount, *keep);
        },
        [](const std::string&) {});
}
