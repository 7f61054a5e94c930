#include "platform/ui/PreviewController.h"

#include "platform/base/UrlOpener.h"
#include "platform/media/PdfDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PdfPageView.h"
#include "platform/ui/ScrollView.h"

namespace platform {

namespace {

const Color kBar = Color::rgb(247, 247, 247);
constexpr double kStatusBarHeight = 20;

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
    bar->addSubview(close);
    view()->addSubview(bar);
}

void PreviewController::showItem(const std::string& path)
{
    shownPath_ = path;
    std::shared_ptr<const PdfDocument> document = path.empty() ? nullptr : PdfDocument::open(path);
    if (!document) {
        handedToProgram_ = !path.empty() && UrlOpener::openFile(path);
        return;
    }
    double W = view()->width();
    pages_ = make<ScrollView>(Rect{0, kBarHeight, W, view()->height() - kBarHeight});
    double y = 0;
    for (int i = 0; i < document->pageCount(); ++i) {
        Size size = document->pageSize(i);
        double height = size.width > 0 ? W * size.height / size.width : 0;
        pages_->addSubview(make<PdfPageView>(Rect{0, y, W, height}, document, i));
        y += height;
    }
    pages_->setContentSize({W, y});
    view()->addSubview(pages_);
}

}  // namespace platform
