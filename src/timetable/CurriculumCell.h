#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
class View;
}  // namespace platform

// One course on a teacher's course page: a card on a time line with the course's name, dates
// and lesson count. The open course's card grows to list its lessons, each with a video and a
// courseware button that send the page's PLAY and DOWNLOAD with the lesson.
class CurriculumCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kLessonListTag = 9527;
    static constexpr double kLessonHeight = 50;

    void initSelf();
    void setDictCurriculum(platform::Value course) { dictCurriculum_ = std::move(course); }
    const platform::Value& dictCurriculum() const { return dictCurriculum_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    bool isSelected() const { return isSelected_; }

    // Fills the row from the course; an open course gets its lesson list afresh.
    // (Also the creation hook: a row not yet built by initSelf is left alone.)
    void load() override;
    // The lesson rows of `courseChar` in the container, which sets their width.
    void loadCurriculumList(platform::View& container);

    platform::ImageView* imgBg() const { return imgBg_.get(); }
    platform::ImageView* imgMine() const { return imgMine_.get(); }
    platform::Label* lbTitle() const { return lbTitle_.get(); }
    platform::Label* lbTime() const { return lbTime_.get(); }
    platform::Label* lbCount() const { return lbCount_.get(); }

private:
    void addLesson(platform::View& container, const platform::Value& lesson, size_t index, bool last);

    std::shared_ptr<platform::ImageView> imgLine_, imgBg_, imgTime_, imgMine_;
    std::shared_ptr<platform::Label> lbTitle_, lbTime_, lbCount_;
    bool isSelected_ = false;
    platform::Value dictCurriculum_;
};
