// The harness's picture of the screen: every shown window, alerts over the application's.
#include "support/ScreenHarness.h"

#include "platform/render/Snapshot.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <filesystem>

using namespace platform;

namespace {

// LoginFormBoard fills a white view with two rounded text fields, a filled button and a switch,
// all starting at x = 20 and ending above y = 272, so the point (5, 300) falls on the bare
// background.
class LoginFormBoard : public ScreenBoard {
public:
    void viewDidLoad() override
    {
        setTitle("登录");
        view()->setBackgroundColor(Color::white());
        auto name = make<TextField>(Rect{20, 80, 280, 36});
        name->setBorderStyle(BorderStyle::RoundedRect);
        name->setPlaceholder("请输入手机号");
        view()->addSubview(name);
        auto password = make<TextField>(Rect{20, 126, 280, 36});
        password->setBorderStyle(BorderStyle::RoundedRect);
        password->setSecureTextEntry(true);
        password->setText("secret");
        view()->addSubview(password);
        auto button = make<Button>(Rect{20, 180, 280, 44});
        button->setTitle("登录");
        button->setBackgroundColor(Color::rgb(40, 120, 200));
        button->setTitleColor(Color::white());
        button->setCornerRadius(6);
        view()->addSubview(button);
        // The value addSubview returns is used to turn the switch on.
        view()->addSubview(make<Switch>(Rect{20, 240, 51, 31}))->setOn(true);
    }
};

class SnapshotHarnessTest : public ScreenHarness {
protected:
    void boot() override
    {
        ScreenHarness::boot();
        // The base boot runs first, then the login screen is shown, so each test starts with that
        // screen already on display.
        showScreen(make<LoginFormBoard>());
    }
};

TEST_F(SnapshotHarnessTest, PictureHoldsTheAlertOverTheScreen)
{
    const std::string path = dataDir() + "/screen.png";
    ASSERT_TRUE(snapshot(path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    // The sample is taken from the screen as first snapshotted, before any alert exists, and
    // serves as the reference for the dimmed reading.
    const Color before = Snapshot::ofScreen().pixelAt({5, 300});

    make<AlertView>("提示", "网络不可用", "确定")->show();
    // Asserting that an alert is shown before the second snapshot keeps the later comparison from
    // passing on an unchanged screen.
    ASSERT_NE(shownAlert(), nullptr);
    ASSERT_TRUE(snapshot(path));
    // The alert's window dims the screen behind its panel.
    const Color after = Snapshot::ofScreen().pixelAt({5, 300});
    EXPECT_EQ(before, Color::white());
    // Only the red channel is bounded, below 200, so any dimming that darkens white that far
    // passes without fixing an exact colour.
    EXPECT_LT(after.r, 200);
}

}  // namespace
