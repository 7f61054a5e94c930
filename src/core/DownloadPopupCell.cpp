/*
 * Builds one row of the download popup and decides what it shows and sends. The static helpers
 * derive a record's title, address and cache key from the stored download type, so the row, the
 * popup's fetch and the key-to-file cache all use one key. initSelf must run before load. load
 * turns the record's state into a status text or the download icon, and sendRowSignal turns the
 * same state into the signal a tap sends.
 */
#include "core/DownloadPopupCell.h"

#include "core/LoginStore.h"
#include "core/DownloadPopupView.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/Md5.h"
#include "platform/net/TransferLimits.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

// Read again on every call, so a changed download type shows at the next load or tap.
bool pdfWanted() { return LoginStore::downloadType().toText() == "pdf"; }

std::shared_ptr<Label> rowLabel(Rect frame, TextAlignment alignment)
{
    auto label = make<Label>(frame);
    label->setFont(Font::system(14));
    label->setTextColor(Color::black());
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

const ClassInfo& DownloadPopupCell::classInfo()
{
    static const ClassInfo info("DownloadPopupCell", &TableViewCell::classInfo());
    return info;
}

std::string DownloadPopupCell::DOWNLOAD() { return signalName("DownloadPopupCell", "DOWNLOAD"); }

std::string DownloadPopupCell::rowTitle(const Value& record, bool isVideo)
{
    // A video always keeps its own type: for name "Lesson1", resExtName "ppt" and type "pdf", a
    // file row reads "Lesson1.pdf" and a video row "Lesson1.ppt".
    std::string type = !isVideo && pdfWanted() ? "pdf" : record["resExtName"].toText();
    return record["name"].toText() + "." + type;
}

std::string DownloadPopupCell::downloadAddress(const Value& record)
{
    return record[pdfWanted() ? "playUrl" : "resUrl"].toText();
}

std::string DownloadPopupCell::cacheKey(const Value& record)
{
    // Always built with isVideo false, so the key's title is the file title a file row shows, such
    // as "<md5 of address>/Lesson1.pdf".
    return md5Hex(downloadAddress(record)) + "/" + rowTitle(record, false);
}

std::string DownloadPopupCell::titleOfKey(const std::string& key)
{
    // Splits at the first slash, so "ab12/Lesson1.pdf" gives "Lesson1.pdf"; a key without a slash
    // comes back whole.
    size_t slash = key.find('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

void DownloadPopupCell::initSelf()
{
    // The right-aligned status label spans the width up to 270 and lies over the icon at 220 to
    // 270; load shows only one of the two.
    title_ = rowLabel({15, 0, 200, 50}, TextAlignment::Left);
    icon_ = make<ImageView>(Rect{220, 0, 50, 50});
    icon_->setImageNamed("teacher_download");
    status_ = rowLabel({0, 0, 270, 50}, TextAlignment::Right);
    contentView()->addSubview(title_);
    contentView()->addSubview(icon_);
    contentView()->addSubview(status_);
}

bool DownloadPopupCell::isDownloaded() const { return KeyFileCache::shared().has(cacheKey(dict_), TransferLimits::kDownloadBytes); }

void DownloadPopupCell::load()
{
    if (!title_) return;
    title_->setText(rowTitle(dict_, isVideo_));
    const char* state = nullptr;
    // Video comes first, and a cached file reads as downloaded even while the downloading flag is
    // still set.
    if (isVideo_)
        state = kPlay;
    else if (isDownloaded())
        state = kDownloaded;
    else if (isDownloading_)
        state = kDownloading;
    // The icon shows only when the row has no status text.
    icon_->setHidden(state != nullptr);
    status_->setHidden(state == nullptr);
    status_->setText(state ? state : "");
}

void DownloadPopupCell::sendRowSignal()
{
    // Same order as load, so a tap always does what the row shows; the open signal carries the
    // cache key, not the record.
    if (isVideo_)
        sendUISignal(DownloadPopupView::hostSignal(isCurriculum_, "PLAY_VIDEO"), dict_);
    else if (isDownloaded())
        sendUISignal(DownloadPopupView::hostSignal(isCurriculum_, "OPEN_FILE"), Value(cacheKey(dict_)));
    else
        sendUISignal(DOWNLOAD(), dict_);
}
