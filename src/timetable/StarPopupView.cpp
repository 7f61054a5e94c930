/*
 * Builds the rating popup's panel when loadContent is called and keeps the chosen score. A star
 * tap comes back as STAR with the star's index; choose then lights that star and those before it
 * and records the score. CLOSE takes the popup off screen. The confirm button sends
 * ClassDetailBoard's EVALUATE with no object, so the receiver reads the score from score().
 */
#include "timetable/StarPopupView.h"

#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/UISignal.h"
#include "timetable/ClassDetailBoard.h"

using namespace platform;

namespace {

const Color kTitleColor = Color::rgb(80, 80, 80);
constexpr double kStarPanelWidth = 243, kStarPanelHeight = 173;

}  // namespace

StarPopupView::StarPopupView(Rect frame) : View(frame) {}

const ClassInfo& StarPopupView::classInfo()
{
    static const ClassInfo info("StarPopupView", &View::classInfo(),
                                {handler("StarPopupView", &StarPopupView::handleUISignal_StarPopupView)});
    return info;
}

std::string StarPopupView::CLOSE() { return signalName("StarPopupView", "CLOSE"); }
std::string StarPopupView::STAR() { return signalName("StarPopupView", "STAR"); }

void StarPopupView::loadContent()
{
    // The panel sits 38 points from the left and is centred vertically in the popup.
    auto panel = make<SignalImageView>(Rect{38, (height() - kStarPanelHeight) / 2, kStarPanelWidth, kStarPanelHeight});
    panel->setImageNamed("star_popup");
    // Enabled so that taps reach the buttons placed inside the panel.
    panel->setUserInteractionEnabled(true);
    addSubview(panel);

    auto title = BaseLabel::initLabel("给老师评分", Font::system(16), kTitleColor, TextAlignment::Left);
    title->setFrame({25, 2, 200, 35});
    panel->addSubview(title);

    auto close = BaseButton::initBaseBtn(Image::named("close"), nullptr);
    close->setFrame({kStarPanelWidth - 35, 0, 35, 35});
    close->setSignal(CLOSE());
    close->setClosesOnEscape(true);
    panel->addSubview(close);

    for (int i = 0; i < kStars; ++i) {
        auto star = BaseButton::initBaseBtn(Image::named("star1"), nullptr);
        // Stars are 42 apart starting at x 16, so the fifth ends at 226, inside the 243-wide
        // panel.
        star->setFrame({16 + 42.0 * i, 52, 42, 42});
        star->setTag(i);
        // The star's 0-based index travels as the signal object, and choose turns it into the
        // score.
        star->setSignal(STAR(), Value(i));
        panel->addSubview(star);
        btnStar_[static_cast<size_t>(i)] = star;
    }

    auto hint = BaseLabel::initLabel("请点亮星星，给老师的这节课评个分吧", Font::system(12), kTitleColor,
                                     TextAlignment::Left);
    hint->setFrame({16, 99, 220, 20});
    panel->addSubview(hint);

    auto confirm = BaseButton::initBaseBtn(Image::named("star_btn"), nullptr, "确  定", Color::white(), Font::system(18));
    confirm->setFrame({19, 124, 205, 35});
    // No score is attached to this signal; the receiver reads it from the popup.
    confirm->setSignal(ClassDetailBoard::EVALUATE());
    panel->addSubview(confirm);
}

void StarPopupView::handleUISignal_StarPopupView(UISignal& signal)
{
    // Closing only removes the popup from its superview; score_ stays as it was.
    if (signal.is(CLOSE()))
        removeFromSuperview();
    else if (signal.is(STAR()))
        choose(static_cast<int>(signal.object().toInt()));
}

void StarPopupView::choose(int tag)
{
    // This needs loadContent first, because the buttons are only made there. Tag 2 lights stars 0
    // to 2 and gives score 3; a later, lower tap darkens the stars after it.
    for (int i = 0; i < kStars; ++i) btnStar_[static_cast<size_t>(i)]->setImageNamed(i <= tag ? "star2" : "star1");
    score_ = tag + 1;
}
