// The course page's lesson videos and courseware: the two lists, their popups, the playback
// and the file preview.
#include "timetable/CurriculumBoard.h"

#include "core/ServerRequest.h"
#include "core/DownloadPopupView.h"
#include "platform/ui/UISignal.h"
#include "timetable/LessonMediaHost.h"

using namespace platform;

namespace {

// Chosen by tag in requestLessonList: kTagVideos gets the video list, any other tag the courseware
// list.
constexpr const char* kCurriculumVideosPath = "app/course/get_course_video.action";
constexpr const char* kCurriculumFilesPath = "app/course/get_course_res.action";

}  // namespace

void CurriculumBoard::requestLessonList(int tag, const Value& lesson)
{
    // The lesson supplies courseId and its own id as courseSchedId. The reply returns with the
    // same tag, which handleSuccess passes to showLessonPopup.
    ServerRequest::signedIn(this, tag == kTagVideos ? kCurriculumVideosPath : kCurriculumFilesPath)
        .field("courseId", lesson["courseId"])
        .field("courseSchedId", lesson["id"])
        .send(tag);
}

void CurriculumBoard::showLessonPopup(int tag, const Value& rows)
{
    double W = view()->width(), H = view()->height();
    // Covers the view except the bottom 64 points. It is held only weakly, in the slot matching
    // its tag.
    auto popup = LessonMediaHost::showPopup(*view(), Rect{0, 0, W, H - 64}, rows, tag == kTagVideos, true);
    (tag == kTagVideos ? videoPopupView_ : downloadPopupView_) = popup;
}

void CurriculumBoard::closePopup(UISignal& signal) { LessonMediaHost::closePopup(signal); }

// Passes the board itself as the view controller that plays the video.
void CurriculumBoard::playVideo(const Value& row) { LessonMediaHost::playVideo(std::static_pointer_cast<ViewController>(shared_from_this()), row); }

// Passes the board's dataSource_ along with the key for the file preview.
void CurriculumBoard::openFile(const std::string& key) { LessonMediaHost::openFile(*this, dataSource_, key); }
