/*
 * Draws one teacher resource row and opens that resource when Preview is tapped. An "mp4" resource
 * goes to the movie opener. Any other resource is first looked up in the key-to-file cache by its
 * address's cache key. On a hit, the file is opened straight away. On a miss, a ResourceDownload
 * fetches it, and downloadSuccess opens it from the cache. Opening parses the PDF asynchronously,
 * then pushes a reader onto the navigation stack of the current screen.
 */
#include "campus/TeacherHomeCell.h"

#include "core/Navigation.h"
#include "inclass/ReaderViewController.h"
#include "core/ResourceDownload.h"
#include "platform/base/KeyFileCache.h"
#include "platform/ui/MovieOpener.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/ToastCenter.h"

using namespace platform;

namespace {

// The background's left inset and the gap kept on its right, which together set its width on any
// screen.
constexpr double kBgLeft = 10;
constexpr double kBgRightGap = 20;

std::shared_ptr<Label> label(Rect frame, double size, Color color)
{
    auto l = make<Label>(frame);
    l->setFont(Font::system(size));
    l->setTextColor(color);
    return l;
}

// While in class the in-class screen shows what a row opens, else the main screen.
ViewController* presenter() { return Navigation::currentScreen(); }

}  // namespace

TeacherHomeCell::TeacherHomeCell() : TableViewCell(CellStyle::Default, kIdentifier)
{
    // The cell spans the screen and takes the row height the teacher page reports, so the subviews
    // below are placed in that frame.
    setFrame({0, 0, MainScreen::width(), kRowHeight});
    imgBg_ = make<ImageView>(Rect{kBgLeft, 10, 300, 120});
    imgBg_->setImageNamed("resource_bg");
    imgBg_->setContentMode(ContentMode::ScaleToFill);
    // The layout's picture grows to the screen's width.
    imgBg_->setFrame({kBgLeft, 10, MainScreen::width() - kBgLeft - kBgRightGap, 120});
    contentView()->addSubview(imgBg_);
    // The name sits above the date, both at x 25 over the background.
    lbName_ = label({25, 25, 250, 24}, 16, Color::rgb(40, 40, 40));
    lbTitle_ = label({25, 55, 250, 18}, 12, Color::rgb(128, 128, 128));
    contentView()->addSubview(lbName_);
    contentView()->addSubview(lbTitle_);
    btnPreview_ = make<Button>(Rect{25, 88, 90, 30});
    btnPreview_->setTitle("预览");
    btnPreview_->setTitleColor(Color::rgb(87, 182, 39));
    btnPreview_->addTarget(this, &TeacherHomeCell::touchPreviewBtn, TouchUpInside);
    btnDownload_ = make<Button>(Rect{135, 88, 90, 30});
    btnDownload_->setTitle("下载");
    btnDownload_->setTitleColor(Color::rgb(128, 128, 128));
    btnDownload_->addTarget(this, &TeacherHomeCell::touchDownloadBtn, TouchUpInside);
    contentView()->addSubview(btnPreview_);
    contentView()->addSubview(btnDownload_);
}

TeacherHomeCell::~TeacherHomeCell() = default;

const ClassInfo& TeacherHomeCell::classInfo()
{
    static const ClassInfo info("TeacherHomeCell", &TableViewCell::classInfo());
    return info;
}

void TeacherHomeCell::loadContent(const Value& resource)
{
    dictResource_ = resource;
    lbName_->setText(resource["name"].toText());
    lbTitle_->setText(resource["createDate"].toText());
}

void TeacherHomeCell::touchPreviewBtn()
{
    const std::string address = dictResource_["playUrlIos"].toText();
    // Only this exact type plays; every other one, "MP4" and "mp3" too, is a document here.
    if (dictResource_["resExtName"].toText() == "mp4") {
        MovieOpener::open(address, presenter());
        return;
    }
    // The same cacheKey derivation is used by downloadSuccess, so a download lands where this
    // lookup finds it.
    const std::string key = ResourceDownload::cacheKey(address);
    if (KeyFileCache::shared().has(key)) {
        openPDF(KeyFileCache::shared().pathForKey(key));
        return;
    }
    fetch(address);
}

void TeacherHomeCell::fetch(const std::string& address)
{
    // Any earlier download is cancelled and released before a new one starts, so the cell holds at
    // most one.
    if (resourceDownload_) resourceDownload_->cancelRequests();
    resourceDownload_.reset();
    // The loading toast appears before the download is started.
    ToastCenter::shared().showLoading(kLoadingTip);
    resourceDownload_ = std::make_unique<ResourceDownload>();
    resourceDownload_->setDelegate(this);
    resourceDownload_->downloadResource(address);
}

// The address comes with the completion, so a row reused meanwhile still opens the file tapped.
void TeacherHomeCell::downloadSuccess(const std::string& address)
{
    openPDF(KeyFileCache::shared().pathForKey(ResourceDownload::cacheKey(address)));
}

void TeacherHomeCell::openPDF(const std::string& path)
{
    // Opened off the run loop: a file of any shape leaves the screen answering meanwhile.
    std::weak_ptr<Responder> weak = weak_from_this();
    PdfDocument::openAsync(path, [this, weak](std::shared_ptr<PdfDocument> document) {
        // If the cell is gone by the time parsing ends, the document is dropped and nothing is
        // shown.
        if (weak.lock()) showPDF(std::move(document));
    });
}

void TeacherHomeCell::showPDF(std::shared_ptr<PdfDocument> document)
{
    auto reader = ReaderViewController::create(std::move(document));
    // If no reader can be made for the document, nothing is pushed.
    if (!reader) return;
    reader->setDelegate(this);
    reader->view()->setFrame(MainScreen::bounds());
    ViewController* host = presenter();
    // The reader is pushed only when a presenting screen exists and sits in a navigation stack.
    if (BoardStack* stack = host ? host->navigationController() : nullptr) stack->push(reader, true);
}
