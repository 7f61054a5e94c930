#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform {

class PreviewController;
class ScrollView;

// Where a preview finds its files.
class PreviewControllerDataSource {
public:
    virtual ~PreviewControllerDataSource() = default;
    virtual int numberOfPreviewItems(PreviewController& controller) = 0;
    // The local path of the item.
    virtual std::string previewItemPath(PreviewController& controller, int index) = 0;
};

// The system's file preview, presented modally: a bar with the title and a close button over
// the first item. A PDF shows its pages one below another at the screen's width; any other
// file goes to the desktop's program for it (UrlOpener::openFile) and the preview shows the
// title alone.
class PreviewController : public ViewController {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kBarHeight = 64;
    static constexpr const char* kCloseTitle = "完成";

    // Held weakly.
    void setDataSource(const std::shared_ptr<PreviewControllerDataSource>& source) { dataSource_ = source; }

    // The path shown, once the view is loaded; whether it opened as a PDF, or went to another
    // program (and whether that one started).
    const std::string& shownPath() const { return shownPath_; }
    bool showsPdf() const { return pages_ != nullptr; }
    bool handedToProgram() const { return handedToProgram_; }
    // The pages of a PDF, one subview each, from the first; null for other files.
    ScrollView* pages() const { return pages_.get(); }

protected:
    void viewDidLoad() override;

private:
    void buildBar();
    void showItem(const std::string& path);

    std::weak_ptr<PreviewControllerDataSource> dataSource_;
    std::string shownPath_;
    bool handedToProgram_ = false;
    std::shared_ptr<ScrollView> pages_;
};

}  // namespace platform
