/*
 * Base of the two result screens. On CREATE_VIEWS it shows the bar and title, builds a scroll view
 * filling the view and asks the subclass to request its detail. Each Success reply is stored in
 * dictDetail_ and passed to loadContent. loadContent draws through addLabel, addLine and
 * addNameGrid into that scroll view and sets its content height. WILL_APPEAR is passed to
 * willAppear.
 */
#include "exams/HistoryResultBoard.h"

#include "core/BaseLabel.h"
#include "exams/HistoryRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

constexpr int kNamesPerRow = 5;
constexpr double kNameLeft = 20;
constexpr double kResultNameHeight = 20;

}  // namespace

const ClassInfo& HistoryResultBoard::classInfo()
{
    static const ClassInfo info("HistoryResultBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &HistoryResultBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

// On a 375-wide screen this is (375 − 40) / 5 = 67.
double HistoryResultBoard::columnWidth() { return (MainScreen::width() - 2 * kNameLeft) / kNamesPerRow; }

void HistoryResultBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle(screenTitle());
        // The scroll view is built before requestDetail, because everything a reply draws is added
        // to it.
        buildScrollView();
        requestDetail();
    } else if (signal.is(WILL_APPEAR())) {
        willAppear();
    }
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void HistoryResultBoard::buildScrollView()
{
    auto scroll = make<SignalScrollView>(view()->bounds());
    scroll->setAutoresizingMask(FlexibleSize);
    view()->addSubview(scroll);
    myScrollView = scroll;
}

void HistoryResultBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = HistoryRequest::read(request);
    // Any outcome other than Success leaves the stored detail and the drawn content unchanged.
    if (reply.outcome != ReplyHandler::Outcome::Success) return;
    dictDetail_ = reply.envelope.result();
    loadContent();
}

SignalLabel* HistoryResultBoard::addLabel(const std::string& text, double fontSize, Color color, Rect frame)
{
    auto label = BaseLabel::initLabel(text, Font::system(fontSize), color, TextAlignment::Left);
    label->setFrame(frame);
    return myScrollView->addSubview(label);
}

void HistoryResultBoard::addLine(Rect frame, Color color)
{
    auto line = make<View>(frame);
    line->setBackgroundColor(color);
    myScrollView->addSubview(line);
}

std::optional<double> HistoryResultBoard::addNameGrid(const std::vector<std::string>& names, double top,
                                                      double fontSize, Color color)
{
    std::optional<double> bottom;
    const double column = columnWidth();
    for (size_t j = 0; j < names.size(); ++j) {
        // With a column width of 67, name j = 6 falls in column 1, row 1: x = 20 + 67 = 87, y =
        // top + 20.
        Rect frame{kNameLeft + column * static_cast<double>(j % kNamesPerRow),
                   top + kResultNameHeight * static_cast<double>(j / kNamesPerRow), column, kResultNameHeight};
        bottom = addLabel(names[j], fontSize, color, frame)->frame().maxY();
    }
    // Empty names leave bottom unset, so callers keep their own cursor.
    return bottom;
}

// The width stays the screen's; the height is the bottom the caller computed.
void HistoryResultBoard::setContentHeight(double height) { myScrollView->setContentSize({MainScreen::width(), height}); }
