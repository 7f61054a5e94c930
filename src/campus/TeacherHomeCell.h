#pragma once

#include "inclass/ReaderViewControllerDelegate.h"
#include "core/ResourceDownloadDelegate.h"
#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class PdfDocument;
}  // namespace platform

class ResourceDownload;

// One resource on a teacher's page (the prototype row "TeacherHomeCell" of "Main"): its name
// and date over a background picture. Preview plays an mp4 in the movie player; any other
// file is fetched once into the key-to-file cache and opened in the PDF page.
class TeacherHomeCell : public platform::TableViewCell,
                        public ReaderViewControllerDelegate,
                        public ResourceDownloadDelegate {
public:
    static constexpr const char* kIdentifier = "TeacherHomeCell";
    static constexpr const char* kLoadingTip = "正在加载";
    static constexpr double kRowHeight = 140;

    TeacherHomeCell();
    ~TeacherHomeCell() override;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void loadContent(const platform::Value& resource);
    void touchPreviewBtn();
    void touchDownloadBtn() {}
    void downloadSuccess(const std::string& address) override;
    void openPDF(const std::string& address);
    void showPDF(std::shared_ptr<platform::PdfDocument> document);

    const platform::Value& dictResource() const { return dictResource_; }
    ResourceDownload* resourceDownload() const { return resourceDownload_.get(); }
    platform::Label* lbName() const { return lbName_.get(); }
    platform::Label* lbTitle() const { return lbTitle_.get(); }
    platform::ImageView* imgBg() const { return imgBg_.get(); }
    platform::Button* btnPreview() const { return btnPreview_.get(); }
    platform::Button* btnDownload() const { return btnDownload_.get(); }

private:
    void fetch(const std::string& address);

    platform::Value dictResource_;
    std::unique_ptr<ResourceDownload> resourceDownload_;
    std::shared_ptr<platform::Label> lbName_, lbTitle_;
    std::shared_ptr<platform::ImageView> imgBg_;
    std::shared_ptr<platform::Button> btnPreview_, btnDownload_;
};
