/*
 * Tests the core view factories and helpers on the UI test support. These cover labels, buttons
 * and avatar views built with fixed styling, frame-editing helpers, border lines, and bar button
 * items loaded from the resource folder. Most tests build views standalone and check their
 * properties. The bar button test also uses UiTest's window to deliver a real tap. It points the
 * bundle at a temporary resource folder and restores the old one before any assertion.
 */
#include "platform/ui/UiTestSupport.h"

#include "core/AvatarView.h"
#include "core/BarButtonItems.h"
#include "core/BaseButton.h"
#include "core/BaseLabel.h"
#include "core/ViewBorder.h"
#include "core/ViewGeometry.h"
#include "platform/base/TempFolder.h"
#include "platform/gfx/Bundle.h"
#include "platform/gfx/Image.h"

#include <filesystem>
#include <fstream>

using platform::Color;
using platform::Font;
using platform::Image;
using platform::Rect;
using platform::View;

namespace {

// A PNG header is all the image loader reads.
void writePngHeader(const std::string& path, uint32_t width, uint32_t height)
{
    // The 8-byte PNG signature is followed by the IHDR chunk's length (13) and type. Bytes 16 to
    // 23 take the width and height.
    unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (int i = 0; i < 4; ++i) {
        // Big-endian, with shifts of 24, 16, 8 and 0, so a width of 48 writes 0, 0, 0, 48.
        header[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        header[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
}

// Counts presses so the bar button test can see its action reached the target.
class Target : public platform::Responder {
public:
    void pressed() { ++presses; }
    int presses = 0;
};

}  // namespace

class ViewFactoriesTest : public UiTest {};

TEST_F(ViewFactoriesTest, LabelIsAPlainSignalLabelWithUnlimitedLines)
{
    auto label = BaseLabel::initLabel("忘记密码", Font::system(16), Color::black(), platform::TextAlignment::Center);
    EXPECT_EQ(label->className(), "SignalLabel");
    EXPECT_EQ(label->text(), "忘记密码");
    EXPECT_EQ(label->font(), Font::system(16));
    EXPECT_EQ(label->textColor(), Color::black());
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Center);
    // Zero lines means the label wraps without limit.
    EXPECT_EQ(label->numberOfLines(), 0);
    // The factory sets no frame, so the caller lays the label out.
    EXPECT_EQ(label->frame(), Rect());

    auto empty = BaseLabel::initLabel("", Font::boldSystem(13), Color::hex(0x19A543), platform::TextAlignment::Left);
    EXPECT_EQ(empty->text(), "");
    EXPECT_EQ(empty->numberOfLines(), 0);
}

TEST_F(ViewFactoriesTest, LongButtonFormSetsBackgroundsAndTitle)
{
    auto normal = std::make_shared<Image>("btn1", platform::Size{10, 10});
    auto pressed = std::make_shared<Image>("btn1_pre", platform::Size{10, 10});
    auto button = BaseButton::initBaseBtn(normal, pressed, "登录", Color::white(), Font::system(24));
    EXPECT_EQ(button->className(), "BaseButton");
    EXPECT_TRUE(button->isKindOf("SignalButton"));
    EXPECT_EQ(button->backgroundImage(platform::StateNormal), normal);
    EXPECT_EQ(button->backgroundImage(platform::StateHighlighted), pressed);
    EXPECT_EQ(button->image(platform::StateNormal), nullptr);
    EXPECT_EQ(button->title(platform::StateNormal), "登录");
    EXPECT_EQ(button->titleColor(platform::StateNormal), Color::white());
    EXPECT_EQ(button->titleFont(), Font::system(24));

    auto noHighlight = BaseButton::initBaseBtn(normal, nullptr, "登录", Color::white(), Font::system(24));
    // A null pressed image leaves the highlighted background unset.
    EXPECT_EQ(noHighlight->backgroundImage(platform::StateHighlighted), nullptr);
}

TEST_F(ViewFactoriesTest, ShortButtonFormSetsForegroundImagesOnly)
{
    auto face = std::make_shared<Image>("face", platform::Size{30, 30});
    // The short form sets only foreground images and no title.
    auto button = BaseButton::initBaseBtn(face, nullptr);
    EXPECT_EQ(button->image(platform::StateNormal), face);
    EXPECT_EQ(button->image(platform::StateHighlighted), nullptr);
    EXPECT_EQ(button->backgroundImage(platform::StateNormal), nullptr);
    EXPECT_EQ(button->title(platform::StateNormal), "");
    EXPECT_EQ(button->frame(), Rect());
}

TEST_F(ViewFactoriesTest, AvatarCornerIsHalfTheWidth)
{
    struct Case {
        Rect frame;
        double radius;
    };
    // The radius is half the width whatever the height, so the 60x40 frame gets 30, not 20.
    for (const Case& c : {Case{Rect(0, 0, 40, 40), 20}, Case{Rect(5, 5, 60, 40), 30}}) {
        auto avatar = AvatarView::initFrame(c.frame, nullptr, Color::hex(0xDDDDDD));
        EXPECT_EQ(avatar->className(), "SignalImageView");
        EXPECT_EQ(avatar->frame(), c.frame);
        EXPECT_EQ(avatar->cornerRadius(), c.radius);
        EXPECT_EQ(avatar->borderWidth(), 1.0);
        EXPECT_EQ(avatar->borderColor(), Color::hex(0xDDDDDD));
        EXPECT_TRUE(avatar->clipsToBounds());
        EXPECT_EQ(avatar->contentMode(), platform::ContentMode::ScaleToFill);
    }
}

TEST_F(ViewFactoriesTest, GeometryChangesOneValueAndKeepsTheRest)
{
    auto view = platform::make<View>(Rect(10, 20, 100, 50));
    ViewGeometry::setX(*view, 15);
    ViewGeometry::setHeight(*view, 60);
    EXPECT_EQ(view->frame(), Rect(15, 20, 100, 60));
    // The centre at 100 with width 100 puts x at 100 - 50 = 50.
    ViewGeometry::setCenterX(*view, 100);
    EXPECT_EQ(view->frame(), Rect(50, 20, 100, 60));
    // The centre at 0 with height 60 puts y at -30.
    ViewGeometry::setCenterY(*view, 0);
    EXPECT_EQ(view->frame(), Rect(50, -30, 100, 60));
    ViewGeometry::setWidth(*view, 10);
    ViewGeometry::setY(*view, 1);
    EXPECT_EQ(view->frame(), Rect(50, 1, 10, 60));
    // 50 + 10 / 2 = 55.
    EXPECT_EQ(ViewGeometry::centerX(*view), 55);
    EXPECT_EQ(ViewGeometry::size(*view), (platform::Size{10, 60}));
    EXPECT_EQ(ViewGeometry::origin(*view), (platform::Point{50, 1}));
}

TEST_F(ViewFactoriesTest, BordersAreLinesAtTheFrameOfTheMoment)
{
    auto view = platform::make<View>(Rect(30, 40, 100, 50));
    // An empty edge mask adds no lines.
    ViewBorder::addBoard(*view, 0, 2, Color::black());
    EXPECT_TRUE(view->subviews().empty());

    ViewBorder::addBoard(*view, ViewBorder::Left | ViewBorder::Right | ViewBorder::Top | ViewBorder::Bottom, 2,
                         Color::hex(0xE5E5E5));
    ASSERT_EQ(view->subviews().size(), 4u);
    // The lines come in order left, right, top, bottom, in the view's own coordinates. The right
    // line starts at 100 - 2 = 98 and the bottom at 50 - 2 = 48.
    const Rect expected[] = {Rect(0, 0, 2, 50), Rect(98, 0, 2, 50), Rect(0, 0, 100, 2), Rect(0, 48, 100, 2)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(view->subviews()[i]->frame(), expected[i]) << i;
        EXPECT_EQ(view->subviews()[i]->backgroundColor(), Color::hex(0xE5E5E5));
        EXPECT_FALSE(view->subviews()[i]->isUserInteractionEnabled());
    }
    // The lines have fixed frames and do not follow later resizes.
    view->setFrame(Rect(30, 40, 200, 80));
    EXPECT_EQ(view->subviews()[1]->frame(), expected[1]) << "resizing leaves the lines where they were";
}

TEST_F(ViewFactoriesTest, BarButtonIsSizedToItsPictureAndCallsItsTarget)
{
    TempFolder resources;
    std::filesystem::create_directories(resources / "images");
    // A 48x44 @2x picture gives a 24x22 item, half its pixel size.
    writePngHeader(resources / "images/core_test_bar_icon@2x.png", 48, 44);
    std::string savedDir = platform::Bundle::resourceDir();
    platform::Bundle::setResourceDir(resources.path());

    auto target = platform::make<Target>();
    auto item = BarButtonItems::itemWithTarget(target.get(), &Target::pressed, "core_test_bar_icon", "core_test_bar_none");
    // A missing icon gives a zero-sized view rather than a failure.
    auto missing = BarButtonItems::itemWithTarget(target.get(), &Target::pressed, "core_test_no_icon", "");
    // Restored before the assertions, so a failing ASSERT cannot leave later tests pointed at the
    // temporary folder.
    platform::Bundle::setResourceDir(savedDir);

    ASSERT_TRUE(item.customView);
    EXPECT_EQ(item.customView->frame().size(), (platform::Size{24, 22}));
    EXPECT_EQ(missing.customView->frame().size(), (platform::Size{0, 0}));

    // A tap only reaches views in the window, and setting the origin fixes where the tap lands.
    window->addSubview(item.customView);
    item.customView->setOrigin({100, 100});
    platform::UserInput::tap(*item.customView);
    EXPECT_EQ(target->presses, 1);
}
