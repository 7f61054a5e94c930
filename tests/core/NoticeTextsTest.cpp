// Every view that shows a server's or another user's text in a notice (tips, HUD notices, alerts'
// titles and messages, the status-bar strip) shows a few lines of it, the last ending in "…"
// when the text goes on, fitting the screen, at a cost that follows what shows.
#include "core/MessageStatusBar.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NoticeText.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/Window.h"
#include "support/LongNoticeTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform;

namespace {

class NoticeTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        resetInterfaceState();
        MessageStatusBar::resetSharedInstance();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        HudToast::shared().hide();
        ToastCenter::shared().dismiss();
        AlertView::dismissAll();
        MessageStatusBar::resetSharedInstance();
        resetInterfaceState();
        window.reset();
        RunLoop::main().reset(true);
    }

    static const Label* labelIn(const View* view)
    {
        if (!view) return nullptr;
        for (const auto& sub : view->subviews())
            if (auto* label = dynamic_cast<const Label*>(sub.get())) return label;
        return nullptr;
    }

    std::shared_ptr<Window> window;
};

// A place that shows a text: it shows it, then gives the label that shows it and the view
// that must fit the screen.
struct Place {
    const char* what;
    int lines;
    std::function<void(const std::string&)> show;
    std::function<const Label*()> label;
    std::function<const View*()> notice;
};

TEST_F(NoticeTextsTest, EveryNoticeShowsAFewLinesEndingInTheMarkWhateverTheText)
{
    auto tipLabel = [] { return labelIn(ToastCenter::shared().tipView()); };
    auto tip = [] { return static_cast<const View*>(ToastCenter::shared().tipView()); };
    auto hudLabel = [] { return labelIn(HudToast::shared().hudView()); };
    auto hud = [] { return static_cast<const View*>(HudToast::shared().hudView()); };
    auto alert = [] { return static_cast<const View*>(AlertView::topAlert()); };
    auto statusBar = [] { return static_cast<const View*>(MessageStatusBar::sharedInstance().get()); };
    const Place places[] = {
        {"a message tip", 4, [](const std::string& t) { ToastCenter::shared().showMessage(t); }, tipLabel, tip},
        {"a failure tip", 4, [](const std::string& t) { ToastCenter::shared().showFailure(t); }, tipLabel, tip},
        {"a loading tip", 4, [](const std::string& t) { ToastCenter::shared().showLoading(t); }, tipLabel, tip},
        {"a HUD failure notice", 4, [](const std::string& t) { HudToast::shared().showFailure(t); }, hudLabel, hud},
        {"a HUD spinner", 4, [](const std::string& t) { HudToast::shared().showSpinner(t); }, hudLabel, hud},
        {"an alert's message", 4, [](const std::string& t) { AlertBox::showMessage(t); },
         [] { return static_cast<const Label*>(AlertView::topAlert()->messageLabel()); }, alert},
        {"an alert's title", 4,
         [](const std::string& t) { make<AlertView>(t, "", AlertBox::kOkTitle)->show(); },
         [] { return static_cast<const Label*>(AlertView::topAlert()->titleLabel()); }, alert},
        {"the status-bar notice", 1,
         [](const std::string& t) {
             MessageStatusBar::sharedInstance()->showStatusMessage(t);
             RunLoop::main().advance(seconds(MessageStatusBar::kAnimationSeconds));
         },
         [] { return static_cast<const Label*>(MessageStatusBar::sharedInstance()->messageLabel()); }, statusBar},
    };
    const Rect screen = MainScreen::bounds();
    for (const Place& place : places) {
        for (const LongNoticeText& long_ : longNoticeTexts()) {
            SCOPED_TRACE(std::string(place.what) + ", " + long_.what);
            const size_t laidOutBefore = TextMeasurer::charactersLaidOut();
            place.show(long_.text);
            Window::layoutAll();
            Snapshot::ofScreen();
            EXPECT_LT(TextMeasurer::charactersLaidOut() - laidOutBefore, kMostCharactersLaidOutForANotice);

            const Label* label = place.label();
            ASSERT_NE(label, nullptr);
            const std::string& shown = label->text();
            EXPECT_TRUE(shown.ends_with(NoticeText::kEllipsis)) << shown.substr(0, 200);
            EXPECT_LE(shown.size(), 4 * NoticeText::kHeadCharacters + 3);
            const TextMetrics metrics = TextMeasurer::measure(shown, label->font(), {label->width(), TextMeasurer::kNoLimit});
            EXPECT_LE(metrics.lineCount, place.lines + 1) << "a mark that does not fit goes on one line more, cut";
            EXPECT_LE(label->numberOfLines(), place.lines);
            EXPECT_NE(label->numberOfLines(), 0);
            EXPECT_LE(label->height(), place.lines * TextMeasurer::lineHeight(label->font()) + 0.01);

            const View* notice = place.notice();
            ASSERT_NE(notice, nullptr);
            const Rect frame = label->screenFrame();
            EXPECT_GE(frame.x, screen.x);
            EXPECT_GE(frame.y, screen.y);
            EXPECT_LE(frame.maxX(), screen.maxX());
            EXPECT_LE(frame.maxY(), screen.maxY());
            const Rect around = notice->screenFrame();
            EXPECT_LE(around.width, screen.width);
            EXPECT_LE(around.height, screen.height);

            HudToast::shared().hide();
            ToastCenter::shared().dismiss();
            AlertView::dismissAll();
        }
    }
}

// A short text shows whole, as it did; one cut by its lines ends the last line it shows with the
// mark, not the paragraph's break; one that wraps past the lines keeps what they hold.
TEST_F(NoticeTextsTest, AShortTextShowsWholeAndACutOneEndsItsLastShownLine)
{
    const Font font = Font::system(14);
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"short", "网络不给力，请检查网络", "网络不给力，请检查网络"},
        {"two paragraphs", "选学校时需要开启一下手机网络\n完成后即可用教室wifi", "选学校时需要开启一下手机网络\n完成后即可用教室wifi"},
        {"five short lines", "一\n二\n三\n四\n五", "一\n二\n三\n四…"},
        {"four lines and an empty one", "一\r\n二\r\n三\r\n四\r\n\r\n", "一\r\n二\r\n三\r\n四…"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NoticeText::Fitted fitted = NoticeText::fit(c.text, font, 200);
        EXPECT_EQ(fitted.text, c.shown);
        EXPECT_EQ(fitted.size, TextMeasurer::textSize(c.shown, font, {200, TextMeasurer::kNoLimit}, NoticeText::kMaxLines));
    }

    // A long paragraph wrapped over the four lines and a second one after it: the mark follows
    // the last line shown, in its paragraph, and the second paragraph is gone.
    const std::string paragraph(200, 'E');
    const NoticeText::Fitted wrapped = NoticeText::fit(paragraph + "\nsecond", font, 200);
    EXPECT_TRUE(wrapped.text.ends_with("E…")) << wrapped.text;
    EXPECT_EQ(wrapped.text.find('\n'), std::string::npos);
    EXPECT_EQ(TextMeasurer::measure(wrapped.text, font, {200, TextMeasurer::kNoLimit}, NoticeText::kMaxLines).lineCount,
              NoticeText::kMaxLines);

    // Broken UTF-8 shows as marks for its bad bytes, and a megabyte of them is cut as any text.
    const NoticeText::Fitted broken = NoticeText::fit(std::string(size_t{1} << 20, '\x80'), font, 200);
    EXPECT_TRUE(broken.text.ends_with(NoticeText::kEllipsis));
    EXPECT_LE(broken.text.size(), 4 * NoticeText::kHeadCharacters + 3);
}

}  // namespace
