#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PdfDocument;
class PdfPageView;
class PreviewController;

// Where a preview finds its files.
class PreviewControllerDataSource {
public:
    virtual ~PreviewControllerDataSource() = default;
    virtual int numberOfPreviewItems(PreviewController& controller) = 0;
    // The local path of the item.
    virtual std::string previewItemPath(PreviewController& controller, int index) = 0;
    // The item's file could not be opened (a PDF that does not read): a kept copy is no use.
    virtual void previewItemCannotOpen(PreviewController&, int /*index*/) {}
};

// The system's file preview, presented modally: a bar with the title and a close button over
// the first item. The file is opened off the run loop. A PDF shows its pages one below another
// at the screen's width, a view made for each page only while it is on screen or a screen
// away; a PDF it cannot show (damaged, or refused as hostile), or a file named as a PDF that is
// none, shows kFailureText and is reported to the data source; any other file (no PDF header,
// another name) goes to the desktop's program for it (UrlOpener::openFile) and the preview
// shows the title alone.
class PreviewController : public ViewController, public ScrollViewDelegate {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kBarHeight = 64;
    static constexpr const char* kCloseTitle = "完成";
    static constexpr const char* kFailureText = "无法预览此文件";

    // Held weakly.
    void setDataSource(const std::shared_ptr<PreviewControllerDataSource>& source) { dataSource_ = source; }

    // The path shown, once the view is loaded; whether it was opened yet, and then whether it
    // opened as a PDF, or went to another program (and whether that one started).
    const std::string& shownPath() const { return shownPath_; }
    bool isOpened() const { return opened_; }
    bool showsPdf() const { return pages_ != nullptr; }
    bool handedToProgram() const { return handedToProgram_; }
    // Whether it was a PDF that could not be shown.
    bool failed() const { return failed_; }
    // The pages of a PDF, a subview each for the pages on screen or a screen away; null for
    // other files. The PDF's page count.
    ScrollView* pages() const { return pages_.get(); }
    int pageCount() const { return static_cast<int>(pageTops_.size()); }

    void scrollViewDidScroll(ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    void buildBar();
    void showItem(const std::string& path);
    void showFailure();
    void showDocument(std::shared_ptr<const PdfDocument> document);
    void showPagesInView();

    std::weak_ptr<PreviewControllerDataSource> dataSource_;
    std::string shownPath_;
    bool opened_ = false;
    bool handedToProgram_ = false;
    bool failed_ = false;
    std::shared_ptr<ScrollView> pages_;
    std::shared_ptr<const PdfDocument> document_;
    std::vector<double> pageTops_;   // each page's top in the content
    std::map<int, std::shared_ptr<PdfPageView>> pageViews_;
};

}  // namespace platform
