/*
 * Draws a score as five 12-point star images placed 12 apart. The constructor makes the images,
 * and loadContent repaints them and records each image name for starNames.
 */
#include "timetable/StarView.h"

#include "platform/ui/SignalImageView.h"

using namespace platform;

StarView::StarView(Rect frame) : View(frame)
{
    for (int i = 0; i < kStars; ++i) {
        star_[static_cast<size_t>(i)] = make<SignalImageView>(Rect{12.0 * i, 0, 12, 13});
        addSubview(star_[static_cast<size_t>(i)]);
    }
}

const ClassInfo& StarView::classInfo()
{
    static const ClassInfo info("StarView", &View::classInfo());
    return info;
}

void StarView::loadContent(const std::string& score)
{
    double s = Value(score).toDouble();
    setHidden(s == 0);
    for (int i = 0; i < kStars; ++i) {
        // A score of 3.5 gives three star_y, one star_half and one empty star.
        const char* name = s >= i + 1 ? "star_y" : (s > i ? "star_half" : "star");
        names_[static_cast<size_t>(i)] = name;
        star_[static_cast<size_t>(i)]->setImageNamed(name);
    }
}
