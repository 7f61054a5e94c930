#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
}  // namespace platform

class CourseNoteBoard;
class StudentHomePageBoard;
class VoiceView;

// One note in the notes of a course or on a user's home page: the course, the text or the
// voice clip, up to nine pictures and a bottom line with the time, the author and the delete,
// comment and praise actions, which go up to the host screen as its own signals with the note.
class ClassNoteCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kPhotos = 9;
    static constexpr double kContentWidth = 263;

    static std::string PHOTO_FULL();

    // A note's row height in both hosts, and every note of a list given its `height`.
    static double rowHeight(const platform::Value& note);
    static void writeHeights(const platform::Value& notes);
    // Takes a deleted note out of a list: the record itself, or a newer record of the same
    // `id` that a later page brought.
    static void removeNote(const platform::Value& notes, const platform::Value& note);

    void initSelf();
    void setDictNote(platform::Value note) { dictNote_ = std::move(note); }
    const platform::Value& dictNote() const { return dictNote_; }
    void setIsCourseNote(bool value) { isCourseNote_ = value; }
    bool isCourseNote() const { return isCourseNote_; }
    void setCourseNoteBoard(CourseNoteBoard* board);
    void setBoard(StudentHomePageBoard* board);
    // Shows the note (a row not yet built by initSelf is left alone).
    void load() override;

    void handleUISignal_ClassNoteCell(platform::UISignal& signal);

    platform::Label* title() const { return lbTitle_.get(); }
    platform::Label* content() const { return lbContent_.get(); }
    platform::Label* time() const { return lbTime_.get(); }
    platform::Label* owner() const { return lbNoteOwner_.get(); }
    platform::Label* del() const { return lbDel_.get(); }
    platform::Label* comment() const { return lbComment_.get(); }
    platform::Label* likeCount() const { return lbLikeCount_.get(); }
    platform::ImageView* delIcon() const { return imgDel_.get(); }
    platform::ImageView* heart() const { return imgHeart_.get(); }
    platform::ImageView* background() const { return imgBg_.get(); }
    platform::ImageView* photo(int i) const { return photo_[static_cast<size_t>(i)].get(); }
    platform::View* separator() const { return imgSeperate_.get(); }
    VoiceView* voiceView() const { return voiceView_.get(); }

private:
    double loadBody();
    double loadPhotos(double bodyEnd);
    void loadBottomLine(double end);
    void wireActions(bool own);

    std::shared_ptr<platform::ImageView> imgLine_, imgBg_, imgDel_, imgHeart_;
    std::shared_ptr<platform::Label> lbTitle_, lbContent_, lbTime_, lbNoteOwner_, lbNote_, lbDel_, lbComment_,
        lbLikeCount_;
    std::shared_ptr<platform::View> titleRule_, imgSeperate_;
    std::array<std::shared_ptr<platform::ImageView>, kPhotos> photo_;
    std::shared_ptr<VoiceView> voiceView_;
    platform::Value dictNote_;
    bool isCourseNote_ = false;
    platform::WeakRef<CourseNoteBoard> courseNoteBoard_;
    platform::WeakRef<StudentHomePageBoard> board_;
};
