#include "platform/ui/PreviewController.h"

#include "platform/base/UrlOpener.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PdfPageView.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace platform {

namespace {

const Color kBar = Color::rgb(247, 247, 247);
constexpr double kStatusBarHeight = 20;

// A PDF carries its header in its first kilobyte, where the PDF readers look for it.
bool hasPdfHeader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string start(1024, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<size_t>(in.gcount()));
    return start.find("%PDF") != std::string::npos;
}

// A file named as a PDF: whatever its bytes are (a server's error page under the name, say), it
// is the preview's to show or fail, and no other program's.
bool namedPdf(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "pdf";
}

}  // namespace

const ClassInfo& PreviewController::classInfo()
{
    static const ClassInfo info("PreviewController", &ViewController::classInfo());
    return info;
}

void PreviewController::viewDidLoad()
{
    view()->setBackgroundColor(Color::rgb(230, 230, 230));
    std::string path;
    if (auto source = dataSource_.lock(); source && source->numberOfPreviewItems(*this) > 0)
        path = source->previewItemPath(*this, 0);
    showItem(path);
    buildBar();
}

void PreviewController::buildBar()
{
    double W = view()->width();
    // The bar keeps to the top edge when the screen turns under the preview.
    auto bar = make<View>(Rect{0, 0, W, kBarHeight});
    bar->setAutoresizingMask(FlexibleWidth);
    bar->setBackgroundColor(kBar);
    auto title = make<Label>(Rect{70, kStatusBarHeight, W - 140, kBarHeight - kStatusBarHeight});
    title->setAutoresizingMask(FlexibleWidth);
    title->setText(this->title());
    title->setFont(Font::system(17));
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    auto close = make<Button>(Rect{W - 64, kStatusBarHeight, 60, kBarHeight - kStatusBarHeight});
    close->setAutoresizingMask(FlexibleLeftMargin);
    close->setTitle(kCloseTitle);
    close->setTitleColor(Color::rgb(0, 122, 255));
    close->addAction(TouchUpInside, [this](Control&) { dismiss(true); });
    close->setClosesOnEscape(true);
    bar->addSubview(close);
    view()->addSubview(bar);
}

void PreviewController::showItem(const std::string& path)
{
    shownPath_ = path;
    if (path.empty()) {
        opened_ = true;
        return;
    }
    std::weak_ptr<Responder> weak = weak_from_this();
    PdfDocument::openAsync(path, [this, weak, path](std::shared_ptr<PdfDocument> document) {
        if (!weak.lock()) return;
        opened_ = true;
        if (document)
            showDocument(std::move(document));
        else if (hasPdfHeader(path) || namedPdf(path))
            showFailure();
        else
            handedToProgram_ = UrlOpener::openFile(path);
    });
}

// A PDF that the preview refuses (damaged, or one that would take more than any document
// should) goes to no other program: another reader would take it whole.
void PreviewController::showFailure()
{
    failed_ = true;
    if (auto source = dataSource_.lock()) source->previewItemCannotOpen(*this, 0);
    auto message = make<Label>(Rect{20, kBarHeight, view()->width() - 40, view()->height() - kBarHeight});
    message->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    message->setText(kFailureText);
    message->setFont(Font::system(15));
    message->setTextColor(Color::rgb(128, 128, 128));
    message->setTextAlignment(TextAlignment::Center);
    view()->insertSubviewAt(message, 0);
}

void PreviewController::showDocument(std::shared_ptr<const PdfDocument> document)
{
    document_ = std::move(document);
    double W = view()->width();
    pages_ = make<ScrollView>(Rect{0, kBarHeight, W, view()->height() - kBarHeight});
    double y = 0;
    for (int i = 0; i < document_->pageCount(); ++i) {
        pageTops_.push_back(y);
        Size size = document_->pageSize(i);
        y += size.width > 0 ? W * size.height / size.width : 0;
    }
    pages_->setContentSize({W, y});
    pages_->setDelegate(this);
    // Below the bar, which was made meanwhile.
    view()->insertSubviewAt(pages_, 0);
    showPagesInView();
}

void PreviewController::scrollViewDidScroll(ScrollView&) { showPagesInView(); }

void PreviewController::showPagesInView()
{
    if (!pages_) return;
    const double W = pages_->width(), screen = pages_->height();
    const double top = pages_->contentOffset().y - screen, bottom = pages_->contentOffset().y + 2 * screen;
    const double end = pages_->contentSize().height;
    const auto pageBottom = [&](int i) { return i + 1 < pageCount() ? pageTops_[i + 1] : end; };
    // The first page reaching below `top`, then those starting above `bottom`.
    int first = static_cast<int>(std::upper_bound(pageTops_.begin(), pageTops_.end(), top) - pageTops_.begin()) - 1;
    first = std::max(first, 0);
    int last = first;
    while (last < pageCount() && pageTops_[last] < bottom) ++last;
    for (auto it = pageViews_.begin(); it != pageViews_.end();) {
        if (it->first >= first && it->first < last) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        it = pageViews_.erase(it);
    }
    for (int i = first; i < last; ++i) {
        if (pageViews_.count(i)) continue;
        auto page = make<PdfPageView>(Rect{0, pageTops_[i], W, pageBottom(i) - pageTops_[i]}, document_, i);
        pages_->addSubview(page);
        pageViews_.emplace(i, std::move(page));
    }
}

}  // namespace platform
