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

class ClassDetailBoard;
class MojiFaceView;
class VoiceView;

// One note on the lesson detail: the author, how long ago, the text or the voice clip, up to
// nine photos, the praise count, up to five comments and the delete, comment and praise
// actions, which go up to the detail screen as its signals with the note.
class ClassDetailCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kPhotos = 9;
    static constexpr int kComments = 5;
    static constexpr double kContentWidth = 240;

    static std::string PHOTO_FULL();

    void initSelf();
    void setDictNote(platform::Value note) { dictNote_ = std::move(note); }
    const platform::Value& dictNote() const { return dictNote_; }
    void setBoard(ClassDetailBoard* board) { board_ = board; }
    // Fills and lays out the row for the note (also the creation hook: a row not yet built
    // by initSelf is left alone).
    void load() override;

    void handleUISignal_ClassDetailCell(platform::UISignal& signal);

    // The height of a note's text at the row's width, as the row lays it out.
    static double contentHeight(const std::string& text);

    platform::Label* name() const { return name_.get(); }
    platform::Label* time() const { return time_.get(); }
    platform::Label* content() const { return content_.get(); }
    platform::Label* del() const { return del_.get(); }
    platform::Label* comment() const { return comment_.get(); }
    platform::Label* heartCount() const { return heartCount_.get(); }
    platform::Label* allComment() const { return allComment_.get(); }
    platform::ImageView* heart() const { return heart_.get(); }
    platform::ImageView* photo(int i) const { return photo_[static_cast<size_t>(i)].get(); }
    MojiFaceView* commentContent(int i) const { return commentContent_[static_cast<size_t>(i)].get(); }
    VoiceView* voiceView() const { return voiceView_.get(); }

private:
    bool isOwnNote() const;
    void loadAuthor();
    double loadBody();
    double loadPhotos(double bodyEnd);
    void loadActions();
    void loadComments(double photosEnd);

    std::shared_ptr<platform::ImageView> avatar_;
    std::array<std::shared_ptr<MojiFaceView>, kComments> commentContent_;
    std::shared_ptr<platform::Label> name_, time_, content_, del_, comment_, heartCount_, allComment_;
    std::array<std::shared_ptr<platform::ImageView>, kPhotos> photo_;
    std::shared_ptr<platform::ImageView> heart_;
    std::shared_ptr<VoiceView> voiceView_;
    platform::Value dictNote_;
    platform::WeakRef<ClassDetailBoard> board_;
};
