// The lesson detail's rating: the stars or the label "给老师评分", the popup and the rating
// request, written into the lesson it was sent for.
#include "timetable/ClassDetailBoard.h"

#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "timetable/StarPopupView.h"
#include "timetable/StarView.h"

using namespace platform;

namespace {

constexpr const char* kRatingPath = "app/course/add_evaluate.action";

// Walks from the view up through its superviews, the view itself included, and returns the nearest
// StarPopupView, or null when there is none.
StarPopupView* starPopupOf(View* view)
{
    for (View* v = view; v; v = v->superview())
        if (auto* popup = dynamic_cast<StarPopupView*>(v)) return popup;
    return nullptr;
}

}  // namespace

// Returns false for any other signal so that another handler can take it.
bool ClassDetailBoard::handleRatingSignal(UISignal& signal)
{
    if (signal.is(STAR()))
        openRating();
    else if (signal.is(EVALUATE()))
        evaluate(signal);
    else
        return false;
    return true;
}

void ClassDetailBoard::showStarInfo()
{
    // Does nothing until the stars view exists.
    if (!stars_) return;
    const Value& score = dictSelCourse_["evaluateScore"];
    // Teachers never get the rating prompt, and their stars stay hidden while the score is 0.
    if (LoginStore::isTeacher()) {
        info_->setHidden(true);
        if (score.toDouble() == 0)
            stars_->setHidden(true);
        else
            stars_->loadContent(score.toText());
    } else if (!dictSelCourse_["evaluateStatus"].toBool()) {
        info_->setHidden(false);
        stars_->setHidden(true);
    } else {
        info_->setHidden(true);
        stars_->loadContent(score.toText());
    }
}

void ClassDetailBoard::openRating()
{
    // Each opening adds a new popup covering the area below the bars.
    auto popup = make<StarPopupView>(belowBars());
    popup->loadContent();
    view()->addSubview(popup);
}

void ClassDetailBoard::evaluate(UISignal& signal)
{
    // The popup is found from the tapped view, so the score read is the one in the popup that was
    // tapped.
    StarPopupView* popup = starPopupOf(signal.sourceView());
    if (!popup) return;
    // When no score is chosen, the popup stays open.
    if (!popup->score()) {
        ToastCenter::shared().showMessage("请选择评分");
        return;
    }
    std::string score = std::to_string(*popup->score());
    popup->removeFromSuperview();
    auto request = ServerRequest::signedIn(this, kRatingPath)
                       .field("courseId", dictSelCourse_["courseId"])
                       .field("courseSchedId", dictSelCourse_["id"])
                       .field("score", score)
                       .send(kTagRating);
    // The lesson selected at send time is kept, so the reply is written into that lesson even if
    // the selection has changed since.
    track(request, kTagRating, dictSelCourse_);
}

// The rating goes into the lesson it was sent for and every list entry of the answered id.
void ClassDetailBoard::rated(const Value& lesson, const Value& result)
{
    const Value& score = result["evaluateScore"];
    if (lesson.isDict()) {
        lesson.set("evaluateScore", score);
        lesson.set("evaluateStatus", Value(true));
    }
    // List entries are matched by the courseSchedId in the reply, not by the kept lesson.
    long long answered = result["courseSchedId"].toInt();
    for (const Value& entry : arrayCourseCharacters_.elements())
        if (entry["id"].toInt() == answered) {
            entry.set("evaluateScore", score);
            entry.set("evaluateStatus", Value(true));
        }
    showStarInfo();
}
