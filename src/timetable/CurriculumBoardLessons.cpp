// The course page's lesson videos and courseware: the two lists, their popups, the playback
// and the file preview.
#include "timetable/CurriculumBoard.h"

#include "core/LoginStore.h"
#include "core/ReplyEnvelope.h"
#include "core/ServerRequest.h"
#include "inclass/DownloadPopupCell.h"
#include "inclass/DownloadPopupView.h"
#include "inclass/PreviewDataSource.h"
#include "inclass/QelModelLocator.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/JsonWebClient.h"
#include "platform/ui/PreviewController.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"

using namespace platform;

namespace {

constexpr const char* kVideosPath = "app/course/get_course_video.action";
constexpr const char* kFilesPath = "app/course/get_course_res.action";
constexpr const char* kMenuPath = "webservices/app_lumo.shtml?method=getMenu";

// The popup holding the view, if any.
DownloadPopupView* popupOf(View* view)
{
    for (View* v = view; v; v = v->superview())
        if (auto* popup = dynamic_cast<DownloadPopupView*>(v)) return popup;
    return nullptr;
}

}  // namespace

void CurriculumBoard::requestLessonList(int tag, const Value& lesson)
{
    ServerRequest::signedIn(this, tag == kTagVideos ? kVideosPath : kFilesPath)
        .field("courseId", lesson["courseId"])
        .field("courseSchedId", lesson["id"])
        .send(tag);
}

void CurriculumBoard::showLessonPopup(int tag, const Value& rows)
{
    double W = view()->width(), H = view()->height();
    auto popup = make<DownloadPopupView>(Rect{0, 0, W, H - 64});
    popup->setArrayData(rows);
    popup->setIsVideo(tag == kTagVideos);
    popup->setIsCurriculum(true);
    popup->loadContent();
    view()->addSubview(popup);
    (tag == kTagVideos ? videoPopupView_ : downloadPopupView_) = popup;
}

// The popup whose button sent CLOSE goes, also one left under a newer popup.
void CurriculumBoard::closePopup(UISignal& signal)
{
    DownloadPopupView* popup = popupOf(signal.sourceView());
    if (!popup) return;
    if (!signal.object().toBool() && QelModelLocator::shareModelLocator().isDownloading()) {
        ToastCenter::shared().showMessage(DownloadPopupView::kWaitTip);
        return;
    }
    popup->removeFromSuperview();
}

void CurriculumBoard::playVideo(const Value& row)
{
    std::string address = LoginStore::school()["veURL"].toText() + kMenuPath;
    // The client keeps the page alive until the menu has answered.
    auto self = std::static_pointer_cast<CurriculumBoard>(shared_from_this());
    JsonWebClient client;
    client.post(
        self, address, Value::dict(),
        [self, row](const Value& reply) {
            ReplyEnvelope menu(reply);
            if (menu.statusText() == "0") self->presentPlayback(row, menu.result());
        },
        [](const std::string&) {});
}

void CurriculumBoard::presentPlayback(const Value& row, const Value& menu)
{
    const Value& type = menu.at(0)["menu_type"];
    // A quick second tap's menu finds the first playback up: one screen.
    if (type.isAbsent() || !playback_.expired()) return;
    auto playback = make<RoPlaybackCourseViewController>();
    playback_ = playback;
    playback->setCourse_id(row["uuid"].toText());
    playback->setSchoolServerAddress(row["masterUrl"].toText());
    playback->setVeServerAddress(row["veUrl"].toText());
    playback->setVideoType(type.toText());
    playback->setDic(row);
    present(playback, true);
}

void CurriculumBoard::openFile(const std::string& key)
{
    if (!dataSource_) dataSource_ = std::make_shared<PreviewDataSource>();
    dataSource_->setPath(KeyFileCache::shared().pathForKey(key));
    auto preview = make<PreviewController>();
    preview->setTitle(DownloadPopupCell::titleOfKey(key));
    preview->setDataSource(dataSource_);
    present(preview, true);
}
