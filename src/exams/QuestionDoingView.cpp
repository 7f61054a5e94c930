/*
 * A dimmed overlay with a centred panel that counts up once a second from startDoing until its
 * finish area is pressed. The count stops first, then the delegate is told. startDoing and
 * finishDoing may each be called again: both stop any running timer before going on.
 */
#include "exams/QuestionDoingView.h"

#include "exams/QuestionDoingViewDelegate.h"
#include "exams/TimeText.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

QuestionDoingView::QuestionDoingView() { loadContent(); }

QuestionDoingView::QuestionDoingView(Rect frame) : View(frame) { loadContent(); }

QuestionDoingView::~QuestionDoingView() = default;

const ClassInfo& QuestionDoingView::classInfo()
{
    static const ClassInfo info("QuestionDoingView", &View::classInfo());
    return info;
}

void QuestionDoingView::loadContent()
{
    setBackgroundColor(Color::rgb(0, 0, 0, 0.3));
    // The panel is centred on the frame the view has at construction. A 375 by 667 frame gives x =
    // 37.5 and y = 243.5 for the 300 by 180 panel.
    middleView_ = make<View>(Rect{(width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2, kPanelWidth, kPanelHeight});
    addSubview(middleView_);

    bgImageView_ = make<ImageView>(Rect{0, 0, kPanelWidth, kPanelHeight});
    bgImageView_->setBackgroundColor(Color::clear());
    bgImageView_->setImageNamed("countdown");
    middleView_->addSubview(bgImageView_);

    timeLabel_ = make<Label>(Rect{0, 30, kPanelWidth, 50});
    timeLabel_->setFont(Font::system(50));
    timeLabel_->setTextAlignment(TextAlignment::Center);
    timeLabel_->setTextColor(Color::rgb(0, 255, 0));
    timeLabel_->setBackgroundColor(Color::clear());
    timeLabel_->setText("00:00:00");
    middleView_->addSubview(timeLabel_);

    // The picture draws the finish area; the button only takes its touches.
    finishBtn_ = make<Button>(Rect{40, 100, 220, 60});
    finishBtn_->setBackgroundColor(Color::clear());
    finishBtn_->addAction(TouchUpInside, [this](Control&) { finishDoing(); });
    middleView_->addSubview(finishBtn_);
}

void QuestionDoingView::startDoing()
{
    // Stopping first keeps a repeated start from leaving two timers ticking into the same count.
    stopTimer();
    count_ = 0;
    timeLabel_->setText("00:00:00");
    // Repeats every second until stopTimer. It is scheduled with the view's own shared pointer, so
    // the timer holds the view while it counts.
    myTimer_ = Timer::schedule(seconds(1.0), true, sharedView(), [this](Timer&) { timerCallBack(); });
}

void QuestionDoingView::timerCallBack()
{
    // count_ is the number of whole seconds since the last start.
    ++count_;
    timeLabel_->setText(TimeText::hms(count_));
}

void QuestionDoingView::finishDoing()
{
    // The timer stops before the delegate runs, so the count is over even if the delegate removes
    // the view.
    stopTimer();
    if (delegate_) delegate_->didDoingFinished();
}

void QuestionDoingView::stopTimer()
{
    // Calling it twice is harmless: a reset timer is skipped.
    if (myTimer_) myTimer_->invalidate();
    myTimer_.reset();
}

bool QuestionDoingView::isCounting() const { return myTimer_ && myTimer_->isValid(); }

std::string QuestionDoingView::integerToStr(long long value) { return TimeText::twoDigits(value); }
