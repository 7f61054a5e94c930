#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

// All comments of a note. For now the title, the back button, the note (kept as the shared
// record, whose `commentNum` this screen will change in place) and the kind of note it was
// given; the comments themselves come with the comments feature.
class CommentListBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTypeCourseNote = 1;

    void setDictNote(platform::Value note) { dictNote_ = std::move(note); }
    const platform::Value& dictNote() const { return dictNote_; }
    void setType(int type) { type_ = type; }
    int type() const { return type_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    platform::Value dictNote_;
    int type_ = 0;
};
