#pragma once

#include "core/BaseBoard.h"
#include "core/ReplyHandler.h"
#include "core/RequestSubjects.h"
#include "core/FaceSelectHost.h"
#include "platform/base/Value.h"
#include "platform/ui/PickerView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class FormRequest;
class ImageView;
class Label;
class SignalTextView;
struct Notice;
}  // namespace platform

class DownloadPopupView;
class FaceSelectView;
class PreviewDataSource;
class StarPopupView;
class StarView;

// One lesson of a course: a header stepping through the course's lessons (or choosing one on a
// wheel), the teacher with the lesson's rating, three counters opening the lesson's videos,
// courseware and roll call, and the notes of everyone on the lesson with their comment bar.
// Every reply is handled here; each acts on what its request was for (the lesson, the note,
// the rated lesson), whatever is selected when it comes.
class ClassDetailBoard : public BaseBoard,
                         public platform::PickerViewDataSource,
                         public platform::PickerViewDelegate,
                         public FaceSelectHost {
public:
    ClassDetailBoard();
    ~ClassDetailBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string PRE();
    static std::string CHOOSE();
    static std::string NEXT();
    static std::string CENTER();
    static std::string CLOSE();
    static std::string ORDER();
    static std::string COMMENT();
    static std::string COMMENT_ALL();
    static std::string SEND_COMMENT();
    static std::string DEL();
    static std::string DEL_ALERT();
    static std::string LIKE();
    static std::string PLAY_VIDEO();
    static std::string FACE();
    static std::string HIDE();
    static std::string STAR();
    static std::string EVALUATE();
    static std::string OPEN_FILE();
    static std::string PICKVIEW_CANCEL();
    static std::string PICKVIEW_OK();
    static std::string PICKVIEW_SHOW();

    static constexpr int kTagLessons = 9527;
    static constexpr int kTagNotes = 9528;
    static constexpr int kTagVideos = 9529;
    static constexpr int kTagFiles = 9530;
    static constexpr int kTagDelete = 9531;
    static constexpr int kTagComment = 9532;
    static constexpr int kTagPraise = 9533;
    static constexpr int kTagRating = 9534;
    static constexpr int kTagCounters = 10000;
    static constexpr double kBarOffset = 64;
    static constexpr double kToolBarHeight = 50;
    static constexpr double kFacePanelHeight = 160;
    static constexpr int kPickerTag = 10009;

    void setDictCourse(platform::Value lesson) { dictCourse_ = std::move(lesson); }
    const platform::Value& dictCourse() const { return dictCourse_; }

    // ---- the screen (ClassDetailBoard.cpp) ----
    void loadContent();
    void createPickerView();
    void getCourseCharacter();
    void getCourseCount(const platform::Value& lessonId);
    void getCourseVideo(const platform::Value& lessonId);
    void getCourseResource(const platform::Value& lessonId);
    void courseCountShow(const platform::Value& counts);
    void didReloadCount(const platform::Notice& notice);
    // The lesson label: "MM-dd", the weekday and "第n节", no blanks.
    static std::string lessonLabel(const platform::Value& lesson);

    // ---- the notes (ClassDetailBoardNotes.cpp) ----
    void getCourseNote(const platform::Value& lessonId);
    // Writes `height` and each carried comment's `commentHeight` as "%f" texts into the notes.
    static void getTableCellHeight(const platform::Value& notes);
    // The notes of a reply shown: their heights written, the list replaced and reloaded.
    void reloadNotes(const platform::Value& notes);
    void showToolBar();
    void showFullImage(const platform::Value& pics, platform::ImageView& imgV, size_t index);
    void chooseFace(const std::string& token) override;
    void delFace() override;
    void keyboardWillChangeFrame(const platform::Notice& notice);

    // ---- the rating (ClassDetailBoardRating.cpp) ----
    void showStarInfo();

    void handleRequest(platform::FormRequest& request) override;
    void handleUISignal_ClassDetailBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;

    int numberOfRows(platform::PickerView& picker, int component) override;
    std::string titleForRow(platform::PickerView& picker, int row, int component) override;
    void didSelectRow(platform::PickerView& picker, int row, int component) override;
    // The base screen's list delegate stays reachable beside the picker's.
    using BaseBoard::didSelectRow;

    // ---- what tests read ----
    const platform::Value& dictSelCourse() const { return dictSelCourse_; }
    const platform::Value& dictSelNote() const { return dictSelNote_; }
    const platform::Value& arrayCourseCharacters() const { return arrayCourseCharacters_; }
    const platform::Value& arrayCourseNote() const { return arrayCourseNote_; }
    int selIndex() const { return selIndex_; }
    bool isHot() const { return isHot_; }
    platform::Label* lbSelected() const { return lbSelected_.get(); }
    platform::Label* lab(int i) const;
    platform::ImageView* counterImage(int i) const;
    platform::Button* btnOrder() const { return btnOrder_.get(); }
    platform::ImageView* avatar() const { return avatar_.get(); }
    platform::Label* infoLabel() const { return info_.get(); }
    StarView* stars() const { return stars_.get(); }
    platform::View* toolBar() const { return toolBar_.get(); }
    platform::SignalTextView* field() const { return field_.get(); }
    FaceSelectView* faceChooseView() const { return faceChooseView_.get(); }
    platform::View* customPicker() const { return customPicker_.get(); }
    platform::PickerView* pickView() const { return pickView_.get(); }
    DownloadPopupView* videoPopupView() const { return videoPopupView_.lock().get(); }
    DownloadPopupView* downloadPopupView() const { return downloadPopupView_.lock().get(); }

private:
    // What a request was sent for: the lesson id of a notes or counters request, the note of a
    // delete, comment or praise, the lesson record of a rating.
    void track(const std::shared_ptr<platform::FormRequest>& request, int tag, platform::Value subject);
    // The subject of the request, no longer tracked; absent when it was not tracked.
    platform::Value takeSubject(platform::FormRequest& request);
    bool underway(int tag, const platform::Value& noteId) const;
    bool isSelectedLesson(const platform::Value& lessonId) const;

    // The screen's area below the bars, from the screen's own size: the view is only that tall
    // once it is placed under the navigation bar, which may come before or after a given frame.
    static platform::Rect belowBars();

    // The screen.
    void buildHeader();
    void buildTeacherStrip();
    void buildCounters(platform::View& strip);
    void buildNoteList();
    void handleHeaderSignal(platform::UISignal& signal);
    void selectLesson(int position);
    void stepLesson(int position);
    void choose();
    void slidePicker(bool in);
    void center(int tag);
    void openRollCall();
    void writeNote();
    void handleSuccess(platform::FormRequest& request, const ReplyHandler::Reply& reply);
    void handleNoData(platform::FormRequest& request, int tag);
    void storeLessons(const platform::Value& lessons);

    // The notes.
    bool handleNoteSignal(platform::UISignal& signal);
    void buildToolBar();
    void hideToolBar();
    void openFaces();
    void sendComment();
    void toggleOrder();
    void askDelete(const platform::Value& note);
    void deleteNote(const platform::Value& note);
    void praise(const platform::Value& note);
    void openAllComments(const platform::Value& note);
    void showNotes(const platform::Value& lessonId, const platform::Value& notes);
    void noteDeleted(const platform::Value& note);
    void commentSent();
    void notePraised(const platform::Value& note);

    // The rating.
    bool handleRatingSignal(platform::UISignal& signal);
    void openRating();
    void evaluate(platform::UISignal& signal);
    void rated(const platform::Value& lesson, const platform::Value& result);

    platform::Value dictCourse_;
    std::shared_ptr<platform::Label> lbSelected_;
    std::weak_ptr<DownloadPopupView> downloadPopupView_, videoPopupView_;
    std::shared_ptr<platform::Button> btnOrder_;
    bool isHot_ = true;
    platform::Value arrayCourseCharacters_;
    platform::Value arrayCourseNote_;
    int selIndex_ = 0;
    platform::Value dictSelNote_;
    platform::Value dictSelCourse_;
    std::shared_ptr<platform::View> toolBar_;
    std::shared_ptr<platform::SignalTextView> field_;
    std::shared_ptr<FaceSelectView> faceChooseView_;
    std::shared_ptr<StarView> stars_;
    std::shared_ptr<platform::Label> info_;
    std::shared_ptr<platform::ImageView> avatar_;
    std::shared_ptr<PreviewDataSource> dataSource_;
    std::shared_ptr<platform::View> customPicker_;
    std::shared_ptr<platform::PickerView> pickView_;
    std::shared_ptr<platform::Label> lab1_, lab2_, lab3_;
    std::shared_ptr<platform::ImageView> counterImages_[3];
    // The note whose comment control opened the bar: the comment is on it.
    platform::Value commentNote_;
    RequestSubjects pending_;
};
