#include "UiTestSupport.h"

#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/AutoGrowTextView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

using namespace platform;

namespace {

// A caret is a bar of the text's colour (black here); where it is not, the inputs are white.
bool darkAt(Point point)
{
    const Color c = Snapshot::ofScreen().pixelAt(point);
    return c.r < 80 && c.g < 80 && c.b < 80;
}

class TextCaretTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window->setBackgroundColor(Color::white());
    }
    template <class Input>
    std::shared_ptr<Input> addInput(Rect frame)
    {
        auto input = std::make_shared<Input>(frame);
        window->addSubview(input);
        Window::layoutAll();
        return input;
    }
};

// Field: 17-point text from the field's left edge, centred in its 40-point height. A point
// high in the line (above the glyphs, inside the caret's line) shows the caret alone.
TEST_F(TextCaretTest, AFocusedFieldBlinksACaretThatFollowsTypingTapsAndDeletionAndGoesWithTheFocus)
{
    auto field = addInput<TextField>({10, 100, 300, 40});
    field->setText("abcdef");
    const Font font = Font::system(17);
    const double lineTop = 100 + (40 - TextMeasurer::lineHeight(font)) / 2;
    auto barAt = [&](const std::string& before) { return Point{10 + TextMeasurer::lineWidth(before, font) - 0.5, lineTop + 1.5}; };
    Window::layoutAll();
    EXPECT_FALSE(darkAt(barAt("abcdef")));

    UserInput::tap({290, 120});   // focuses; the insertion point is at the end
    Window::layoutAll();
    EXPECT_TRUE(darkAt(barAt("abcdef")));

    // The blink changes only the caret's rectangle of the screen.
    const uint64_t generation = View::displayGeneration();
    View::takeScreenDamage();
    advance(0.5);
    EXPECT_FALSE(darkAt(barAt("abcdef")));
    const Rect damage = View::takeScreenDamage();
    EXPECT_EQ(View::displayGeneration(), generation);
    EXPECT_TRUE(damage.contains(barAt("abcdef")));
    EXPECT_LE(damage.width, 3);
    EXPECT_LE(damage.height, 40);
    advance(0.5);
    EXPECT_TRUE(darkAt(barAt("abcdef")));

    // A tap between "c" and "d" moves it there; typing and deleting go in there.
    UserInput::tap({10 + TextMeasurer::lineWidth("abc", font) + 1, 120});
    Window::layoutAll();
    EXPECT_TRUE(darkAt(barAt("abc")));
    EXPECT_FALSE(darkAt(barAt("abcdef")));
    UserInput::type("XY");
    EXPECT_EQ(field->text(), "abcXYdef");
    Window::layoutAll();
    EXPECT_TRUE(darkAt(barAt("abcXY")));
    UserInput::deleteBackward();
    EXPECT_EQ(field->text(), "abcXdef");
    Window::layoutAll();
    EXPECT_TRUE(darkAt(barAt("abcX")));

    // Gone with the focus, and no more blinking.
    field->resignFirstResponder();
    Window::layoutAll();
    EXPECT_FALSE(darkAt(barAt("abcX")));
    View::takeScreenDamage();
    const uint64_t after = View::displayGeneration();
    advance(2);
    EXPECT_TRUE(View::screenDamage().isEmpty());
    EXPECT_EQ(View::displayGeneration(), after);
}

// Text view: 12-point text inside 8-point top and 5-point left insets, line after line.
TEST_F(TextCaretTest, AFocusedTextViewShowsTheCaretAtTheEndAndWhereTappedAndNoneOnceLeft)
{
    auto view = addInput<TextView>({10, 100, 300, 120});
    view->setText("第一行\n第二行");
    const Font font = Font::system(12);
    const double line = TextMeasurer::lineHeight(font);
    auto barAt = [&](int lineIndex, const std::string& before) {
        return Point{15 + TextMeasurer::lineWidth(before, font) - 0.5, 108 + lineIndex * line + 1.5};
    };
    EXPECT_FALSE(darkAt(barAt(1, "第二行")));

    UserInput::tap({200, 200});
    Window::layoutAll();
    EXPECT_TRUE(darkAt(barAt(1, "第二行")));

    UserInput::tap({15 + TextMeasurer::lineWidth("第一", font) + 2, 108 + line / 2});
    Window::layoutAll();
    EXPECT_TRUE(darkAt(barAt(0, "第一")));
    EXPECT_FALSE(darkAt(barAt(1, "第二行")));
    UserInput::type("X");
    EXPECT_EQ(view->text(), "第一X行\n第二行");

    view->resignFirstResponder();
    Window::layoutAll();
    EXPECT_FALSE(darkAt(barAt(0, "第一X")));
    View::takeScreenDamage();
    advance(2);
    EXPECT_TRUE(View::screenDamage().isEmpty());
}

// The chat input grows to six lines; typing on, it shows the line being typed.
TEST_F(TextCaretTest, TheGrowingInputShowsTheEighthLineTyped)
{
    auto input = addInput<AutoGrowTextView>({50, 300, 220, 30});
    UserInput::tap(*input);
    ASSERT_TRUE(input->internalTextView()->isFirstResponder());
    for (int i = 1; i <= 8; ++i) {
        if (i > 1) UserInput::pressReturn();
        UserInput::type("第" + std::to_string(i) + "行");
    }
    Window::layoutAll();
    const double line = TextMeasurer::lineHeight(input->font());
    EXPECT_EQ(input->height(), 6 * line + 16);
    // The eighth line (8 points of inset above the first) lies within what the input shows.
    TextView* text = input->internalTextView();
    const double top = 8 + 7 * line - text->contentOffset().y;
    EXPECT_GE(top, 0);
    EXPECT_LE(top + line, input->height());
    ASSERT_NE(text->caret(), nullptr);
    const Rect caret = text->caret()->screenFrame();
    const Rect shown = input->screenFrame();
    EXPECT_GE(caret.y, shown.y);
    EXPECT_LE(caret.maxY(), shown.maxY());
}

// A text view reaching the screen's bottom (as the feedback text does) keeps the line being
// typed above the keyboard's 216-point place.
TEST_F(TextCaretTest, ATextViewKeepsTheTypedLineAboveTheKeyboard)
{
    auto view = addInput<TextView>({0, 64, 320, 504});
    view->setFont(Font::system(15));
    UserInput::tap({160, 100});
    ASSERT_TRUE(view->isFirstResponder());
    for (int i = 1; i <= 20; ++i) {
        if (i > 1) UserInput::pressReturn();
        UserInput::type("第" + std::to_string(i) + "行意见");
    }
    Window::layoutAll();
    const double keyboardTop = 568 - 216;
    ASSERT_NE(view->caret(), nullptr);
    const Rect caret = view->caret()->screenFrame();
    EXPECT_LE(caret.maxY(), keyboardTop);
    EXPECT_GE(caret.y, 64);
    // The last line's text shows there: dark pixels on it, left of the caret.
    const Font font = Font::system(15);
    bool inked = false;
    Snapshot shot = Snapshot::ofScreen();
    for (double x = 5; x < 5 + TextMeasurer::lineWidth("第20行意见", font) && !inked; x += 0.5)
        for (double y = caret.y; y < caret.maxY() && !inked; y += 0.5) {
            const Color c = shot.pixelAt({x, y});
            inked = c.r < 128 && c.g < 128 && c.b < 128;
        }
    EXPECT_TRUE(inked);
}

// A one-line field holding a text wider than itself shows, while edited, the end being typed
// (its last characters and the caret) uncut; once left it is cut with "…" again.
TEST_F(TextCaretTest, AFieldBeingEditedShowsTheEndOfATextWiderThanItself)
{
    auto field = addInput<TextField>({10, 100, 150, 40});
    const std::string text = "一二三四五六七八九十甲乙丙丁戊己庚辛";
    const Font font = Font::system(17);
    UserInput::tap(*field);
    UserInput::type(text);
    Window::layoutAll();
    ASSERT_NE(field->caret(), nullptr);
    const Rect caret = field->caret()->screenFrame();
    EXPECT_GE(caret.x, 150);
    EXPECT_LE(caret.maxX(), 160);
    // The label shows the whole text uncut, its end at the caret.
    Label* label = nullptr;
    for (View* v : ViewQuery::allOfClass(*field, "Label"))
        if (static_cast<Label*>(v)->text() == text) label = static_cast<Label*>(v);
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), TextMeasurer::lineWidth(text, font));
    EXPECT_NEAR(label->screenFrame().x + TextMeasurer::lineWidth(text, font), caret.midX(), 1);
    // The last character is inked inside the field.
    bool inked = false;
    Snapshot shot = Snapshot::ofScreen();
    const double last = 10 + 150 - InsertionCaret::kWidth - TextMeasurer::lineWidth("辛", font);
    for (double x = last; x < caret.x && !inked; x += 0.5)
        for (double y = 110; y < 130 && !inked; y += 0.5) {
            const Color c = shot.pixelAt({x, y});
            inked = c.r < 128 && c.g < 128 && c.b < 128;
        }
    EXPECT_TRUE(inked);

    field->resignFirstResponder();
    Window::layoutAll();
    EXPECT_EQ(label->screenFrame().x, 10);
    EXPECT_EQ(label->width(), 150);
}

// A text view too low for a line and its margins shows the caret's line whole, whatever the
// font, and going to the next line scrolls by one whole line.
TEST_F(TextCaretTest, ATextViewOneLineHighShowsTheCaretsLineWholeAndScrollsByLines)
{
    for (const double size : {12.0, 14.0, 17.0, 20.0}) {
        SCOPED_TRACE(size);
        auto input = addInput<TextView>({50, 100, 180, 30});
        input->setFont(Font::system(size));
        const double line = TextMeasurer::lineHeight(input->font());
        ASSERT_LE(line, 30);
        input->becomeFirstResponder();
        std::vector<double> offsets;
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(row);
            if (row > 1) input->insertText("\n");
            input->insertText("第" + std::to_string(row) + "行");
            Window::layoutAll();
            ASSERT_NE(input->caret(), nullptr);
            const Rect caret = input->caret()->screenFrame(), place = input->screenFrame();
            EXPECT_GE(caret.y, place.y - 1e-9);
            EXPECT_LE(caret.maxY(), place.maxY() + 1e-9);
            offsets.push_back(input->contentOffset().y);
        }
        // Past the first line, where the top margin may keep it from centring.
        EXPECT_NEAR(offsets[2] - offsets[1], line, 1e-6);
        input->resignFirstResponder();
        input->removeFromSuperview();
    }
}

}  // namespace
