/*
 * Builds a fixed confirmation screen: a green headline, one line of instructions, a green rule and
 * grey help text are stacked from top to bottom, each placed kSuccessGap below the bottom of the
 * frame above it. A tappable "重新发送" label is then placed at the end of the help text's last line.
 * The RESEND handler registered in classInfo does nothing.
 */
#include "views/login/FindPasswordSuccessBoard.h"

#include "core/BaseLabel.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "views/login/RecoveryLook.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr double kSide = 15;
constexpr double kSuccessGap = 15;
constexpr const char* kHelp =
    "没有收到短信？\n\n1.请再次确认您的收件箱中是否有;\n\n2.如果您仍找不到短信，请点击";

Color green() { return Color::rgb(110, 197, 48); }

// Returns the text after the last line break, or the whole text when there is none; for kHelp this
// is the sentence after the final "\n\n".
std::string lastParagraph(const std::string& text)
{
    size_t lineBreak = text.rfind('\n');
    return lineBreak == std::string::npos ? text : text.substr(lineBreak + 1);
}

}  // namespace

const ClassInfo& FindPasswordSuccessBoard::classInfo()
{
    static const ClassInfo info(
        "FindPasswordSuccessBoard", &BaseBoard::classInfo(),
        {
            handler("ScreenBoard", &FindPasswordSuccessBoard::handleUISignal_ScreenBoard),
            handler("FindPasswordSuccessBoard", &FindPasswordSuccessBoard::handleUISignal_FindPasswordSuccessBoard),
        });
    return info;
}

std::string FindPasswordSuccessBoard::RESEND() { return signalName("FindPasswordSuccessBoard", "RESEND"); }

void FindPasswordSuccessBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (!signal.is(CREATE_VIEWS())) return;
    view()->setBackgroundColor(RecoveryLook::background());
    setTitle("找回密码");
    loadContent();
}

void FindPasswordSuccessBoard::loadContent()
{
    View* v = view();
    double width = v->width();

    auto sent = BaseLabel::initLabel("短信已发送", Font::boldSystem(30), green(), TextAlignment::Center);
    sent->setFrame({0, 94, width, 30});
    v->addSubview(sent);

    Font textFont = Font::system(15);
    auto steps = BaseLabel::initLabel("请您按照短信中的相关说明进行操作。", textFont, Color::black(), TextAlignment::Center);
    // The label is exactly one line of the text font high.
    steps->setFrame({0, sent->frame().maxY() + kSuccessGap, width, TextMeasurer::lineHeight(textFont)});
    v->addSubview(steps);

    auto rule = make<View>(Rect{kSide, steps->frame().maxY() + kSuccessGap, width - 2 * kSide, 1});
    rule->setBackgroundColor(green());
    v->addSubview(rule);

    Font helpFont = Font::system(12);
    double helpWidth = width - 2 * kSide;
    auto help = BaseLabel::initLabel(kHelp, helpFont, Color::rgb(128, 128, 128), TextAlignment::Left);
    // Measured at the help width with no height limit, so the label is as tall as the wrapped
    // text.
    Size helpSize = TextMeasurer::textSize(kHelp, helpFont, {helpWidth, TextMeasurer::kNoLimit});
    help->setFrame({kSide, rule->frame().maxY() + kSuccessGap, helpWidth, helpSize.height});
    v->addSubview(help);

    // The link carries on the help text's last line, right after its last character.
    double lineHeight = TextMeasurer::lineHeight(helpFont);
    std::string resendText = "重新发送";
    double resendWidth = TextMeasurer::lineWidth(resendText, helpFont);
    // The single-line width of the last paragraph is clamped to helpWidth, so the link never
    // starts past the help label's right edge, even when that paragraph wraps.
    double lastLineWidth = std::min(TextMeasurer::lineWidth(lastParagraph(kHelp), helpFont), helpWidth);
    auto resend = BaseLabel::initLabel(resendText, helpFont, Color::rgb(52, 212, 246), TextAlignment::Left);
    // y is the help bottom minus one line height, so the link shares the last line's row; a help
    // label ending at 300 with a line height of 15 gives a link from 285 to 300.
    resend->setFrame({kSide + lastLineWidth, help->frame().maxY() - lineHeight, resendWidth, lineHeight});
    resend->setTapSignal(RESEND());
    v->addSubview(resend);
}

// The link is there to be seen; asking again happens on the code screen.
void FindPasswordSuccessBoard::handleUISignal_FindPasswordSuccessBoard(UISignal&) {}
