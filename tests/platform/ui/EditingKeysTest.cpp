#include "UiTestSupport.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class EditingKeysTest : public UiTest {
protected:
    void TearDown() override
    {
        UserInput::setClipboard(nullptr);
        UiTest::TearDown();
    }

    template <class Input>
    std::shared_ptr<Input> focused(const std::string& text, Rect frame = {10, 100, 300, 40})
    {
        auto input = std::make_shared<Input>(frame);
        input->setText(text);
        window->addSubview(input);
        EXPECT_TRUE(input->becomeFirstResponder());
        return input;
    }
};

// One key of a desktop keyboard; 'X' types an X at the insertion point.
enum Key { L, R, Home, End, Del, Bksp, X };

void press(Key key)
{
    switch (key) {
    case L: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::Back)); break;
    case R: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::Forward)); break;
    case Home: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineStart)); break;
    case End: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineEnd)); break;
    case Del: EXPECT_TRUE(UserInput::deleteForward()); break;
    case Bksp: EXPECT_TRUE(UserInput::deleteBackward()); break;
    case X: EXPECT_TRUE(UserInput::type("X")); break;
    }
}

struct KeyCase {
    const char* text;          // the input's text; editing starts with the insertion point at its end
    std::vector<Key> keys;
    const char* after;         // the text after the keys
    size_t caret;              // the insertion point after them, in UTF-16 units
};

// "😀" is a pair of UTF-16 units; "é" is "e" and a combining acute accent (two units, one
// character to the user).
const KeyCase kKeyCases[] = {
    {"abc", {L}, "abc", 2},
    {"abc", {L, L, L, L, L}, "abc", 0},
    {"abc", {Home}, "abc", 0},
    {"abc", {Home, R, R, R, R}, "abc", 3},
    {"abc", {Home, End}, "abc", 3},
    {"abc", {L, X}, "abXc", 3},
    {"abc", {Home, X}, "Xabc", 1},
    {"abc", {L, Bksp}, "ac", 1},
    {"abc", {Home, Del}, "bc", 0},
    {"abc", {L, Del}, "ab", 2},
    {"abc", {Del}, "abc", 3},
    {"a😀b", {L}, "a😀b", 3},
    {"a😀b", {L, L}, "a😀b", 1},
    {"a😀b", {Home, R, R}, "a😀b", 3},
    {"a😀b", {Home, R, Del}, "ab", 1},
    {"a😀b", {L, L, X}, "aX😀b", 2},
    {"e\u0301x", {L, L}, "e\u0301x", 0},
    {"e\u0301x", {Home, R}, "e\u0301x", 2},
    {"e\u0301x", {Home, Del}, "x", 0},
    {"中文字", {L, L, Bksp, X}, "X文字", 1},
};

TEST_F(EditingKeysTest, KeysMoveTheInsertionPointByWholeCharactersAndEditThere)
{
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.text);
        auto field = focused<TextField>(c.text);
        for (Key key : c.keys) press(key);
        EXPECT_EQ(field->text(), c.after);
        EXPECT_EQ(field->insertionPoint(), c.caret);
        field->removeFromSuperview();

        auto view = focused<TextView>(c.text, {10, 200, 300, 120});
        for (Key key : c.keys) press(key);
        EXPECT_EQ(view->text(), c.after) << "in a text view";
        EXPECT_EQ(view->insertionPoint(), c.caret) << "in a text view";
        view->removeFromSuperview();
    }
}

TEST_F(EditingKeysTest, HomeAndEndInATextViewKeepToTheLine)
{
    auto view = focused<TextView>("ab\ncde\nf", {10, 200, 300, 120});
    press(L);
    press(L);
    press(Home);
    EXPECT_EQ(view->insertionPoint(), 3u);
    press(End);
    EXPECT_EQ(view->insertionPoint(), 6u);
    press(R);
    press(End);
    EXPECT_EQ(view->insertionPoint(), 8u);
}

TEST_F(EditingKeysTest, KeysWithoutAFocusDoNothing)
{
    EXPECT_FALSE(UserInput::moveInsertionPoint(CaretMove::Back));
    EXPECT_FALSE(UserInput::deleteForward());
    EXPECT_FALSE(UserInput::tab());
    UserInput::setClipboard([] { return std::string("x"); });
    EXPECT_FALSE(UserInput::paste());
}

TEST_F(EditingKeysTest, PasteTypesTheClipboardAtTheInsertionPointWithinTheLimit)
{
    std::string clipboard = "XYZW";
    UserInput::setClipboard([&] { return clipboard; });
    auto field = focused<TextField>("abc");
    field->setMaxLength(5);
    press(Home);
    press(R);
    EXPECT_TRUE(UserInput::paste());
    EXPECT_EQ(field->text(), "aXYbc") << "only as much as the limit leaves, as typing";
    EXPECT_EQ(field->insertionPoint(), 3u);
    EXPECT_TRUE(UserInput::paste());
    EXPECT_EQ(field->text(), "aXYbc");

    field->setMaxLength(0);
    clipboard = "1\r\n2\n";
    EXPECT_TRUE(UserInput::paste());
    EXPECT_EQ(field->text(), "aXY1 2 bc") << "a one-line field takes line breaks as spaces";
    EXPECT_TRUE(field->isFirstResponder()) << "a pasted line break is not the return key";

    auto view = focused<TextView>("", {10, 200, 300, 120});
    clipboard = "\n";
    EXPECT_TRUE(UserInput::paste());
    EXPECT_EQ(view->text(), "\n");
}

TEST_F(EditingKeysTest, TabGoesRoundTheShownFieldsInTheirOrder)
{
    auto first = focused<TextField>("", {10, 100, 300, 30});
    auto hidden = focused<TextField>("", {10, 140, 300, 30});
    auto skipped = focused<TextField>("", {10, 180, 300, 30});
    auto text = focused<TextView>("", {10, 220, 300, 60});
    auto last = focused<TextField>("", {10, 300, 300, 30});
    hidden->setHidden(true);
    skipped->setTabStop(false);
    first->becomeFirstResponder();
    const std::vector<View*> forward{text.get(), last.get(), first.get()};
    for (View* next : forward) {
        EXPECT_TRUE(UserInput::tab());
        EXPECT_TRUE(next->isFirstResponder());
    }
    EXPECT_TRUE(UserInput::tab(true));
    EXPECT_TRUE(last->isFirstResponder());
}

struct AlertCase {
    const char* how;
    const char* cancel;
    std::vector<std::string> others;
    bool enter;
    std::optional<int> pressed;
};

TEST_F(EditingKeysTest, EnterAndEscapeAnswerTheAlertInFront)
{
    const AlertCase cases[] = {
        {"enter, two buttons", "取消", {"退出"}, true, 1},
        {"escape, two buttons", "取消", {"退出"}, false, 0},
        {"enter, one button", "", {"确定"}, true, 0},
        {"escape, one button", "", {"确定"}, false, 0},
        {"enter, cancel alone", "知道了", {}, true, 0},
    };
    auto field = focused<TextField>("abc");
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.how);
        auto alert = std::make_shared<AlertView>("标题", "", c.cancel, c.others);
        std::optional<int> pressed;
        alert->setHandler([&](AlertView&, int index) { pressed = index; });
        alert->show();
        EXPECT_TRUE(c.enter ? UserInput::pressReturn() : UserInput::pressEscape());
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_FALSE(alert->isVisible());
    }
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(field->isFirstResponder()) << "the field under the alerts never saw the return key";
    EXPECT_FALSE(UserInput::pressEscape()) << "no alert: escape does nothing";
}

}  // namespace
