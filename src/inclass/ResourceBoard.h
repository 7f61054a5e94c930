#pragma once

#include "core/BaseBoard.h"
#include "core/SubjectFilter.h"
#include "core/SubjectFilterOwner.h"
#include "inclass/ReaderViewControllerDelegate.h"
#include "core/ResourceDownloadDelegate.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

namespace platform {
class Control;
class PdfDocument;
class SegmentedControl;
class View;
}  // namespace platform

class ResourceDownload;

// The in-class resources, tab 0 of the in-class screen, made from "Main": the lesson's
// resources, the teacher's own in folders, and the school's by subject. A tap shows a resource
// in the classroom and on the phone: media in the movie player, any other file downloaded
// once into the key-to-file cache and opened in the PDF page, whose page reports go on to the
// classroom.
class ResourceBoard : public BaseBoard,
                      public ReaderViewControllerDelegate,
                      public ResourceDownloadDelegate,
                      public SubjectFilterOwner {
public:
    ResourceBoard();
    ~ResourceBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagClass = 9527, kTagMy = 9528, kTagSchool = 9529;
    static constexpr const char* kClassPath = "app/course/get_course_res.action";
    static constexpr const char* kMyPath = "app/tag/get_res_by_tag.action";
    static constexpr const char* kSchoolPath = "app/res/get_school_res.action";
    static constexpr const char* kGoldPath = "app/integral/tea_open_res.action";
    static constexpr const char* kLoadingTip = "正在加载";
    static constexpr double kRowHeight = 44;
    static constexpr double kHeaderHeight = 44;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // The pane selector's choice: 0 lesson, 1 mine, 2 school.
    void tabSelected(int index);
    void touchSchoolBtn() override;
    void touchMeBtn() { filter_.touchMeBtn(); }
    void touchSubBtn(platform::Control& sender) { filter_.touchSubBtn(sender); }
    void showSubjectBtns() { filter_.showSubjectBtns(); }
    // A tap on a folder's header in the mine list.
    void expand(int section);
    void selAcademy(const platform::Value& record) override { filter_.selAcademy(record); }

    void showCurrentPage(int page, bool isAutoTimer) override;
    void downloadSuccess(const std::string& address) override;
    void openPDF(const std::string& address);
    void showPDF(std::shared_ptr<platform::PdfDocument> document);

    void haveTeacherGold();
    void getClassData();
    void getMyData();
    void getSchoolData() override;
    void getSubject() { filter_.getSubject(this); }
    void clearSchoolList() override;

    int numberOfSections(platform::TableView& table) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForHeader(platform::TableView& table, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

    // The image a row of this type shows.
    static std::string iconName(const std::string& resExtName);

    platform::SegmentedControl* tabView() const { return tabView_.get(); }
    platform::TableView* table1() const { return table1_.get(); }
    platform::TableView* table2() const { return table2_.get(); }
    platform::TableView* table3() const { return table3_.get(); }
    platform::View* viFilter() const { return viFilter_.get(); }
    const SubjectFilter& filter() const { return filter_; }
    const platform::Value& arrayClass() const { return arrayClass_; }
    const platform::Value& arrayMy() const { return arrayMy_; }
    const platform::Value& arraySchool() const { return arraySchool_; }
    const platform::Value& dictSelResource() const { return dictSelResource_; }
    ResourceDownload* resourceDownload() const { return resourceDownload_.get(); }

private:
    void createViews();
    std::shared_ptr<platform::TableView> makeTable(platform::Rect frame);
    void handleSuccess(platform::FormRequest& request, const platform::Value& result);
    // The record a row shows; in the mine list, of the section's folder.
    platform::Value recordAt(platform::TableView& table, platform::IndexPath path) const;
    const platform::Value& listOf(platform::TableView& table) const;
    void showDocument(const platform::Value& record, const std::string& address);
    static void sendResourceMessage(const platform::Value& subject);

    SubjectFilter filter_;
    std::shared_ptr<platform::SegmentedControl> tabView_;
    std::shared_ptr<platform::TableView> table1_, table2_, table3_;
    std::shared_ptr<platform::View> viFilter_;
    platform::Value arrayClass_, arrayMy_, arraySchool_;
    std::unique_ptr<ResourceDownload> resourceDownload_;
    platform::Value dictSelResource_;
    std::string resExtName_;
};
