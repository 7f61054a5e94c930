#include "UiTestSupport.h"

#include "platform/render/Snapshot.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SelectionHighlight.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/gfx/TextMeasurer.h"

#include <functional>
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

// One key of a desktop keyboard; 'X' types an X at the insertion point, D a 7; S... is the key
// with Shift, All Ctrl+A, Copy Ctrl+C, Cut Ctrl+X and Paste Ctrl+V.
enum Key { L, R, Home, End, Up, Down, Del, Bksp, X, D, SL, SR, SHome, SEnd, SUp, All, Copy, Cut, Paste };

void press(Key key)
{
    switch (key) {
    case L: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::Back)); break;
    case R: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::Forward)); break;
    case Home: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineStart)); break;
    case End: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineEnd)); break;
    case Up: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineUp)); break;
    case Down: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineDown)); break;
    case Del: EXPECT_TRUE(UserInput::deleteForward()); break;
    case Bksp: EXPECT_TRUE(UserInput::deleteBackward()); break;
    case X: EXPECT_TRUE(UserInput::type("X")); break;
    case D: EXPECT_TRUE(UserInput::type("7")); break;
    case SL: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::Back, true)); break;
    case SR: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::Forward, true)); break;
    case SHome: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineStart, true)); break;
    case SEnd: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineEnd, true)); break;
    case SUp: EXPECT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineUp, true)); break;
    case All: EXPECT_TRUE(UserInput::selectAll()); break;
    // Copying or cutting nothing (or a secret) is no fault: the clipboard shows what went.
    case Copy: UserInput::copy(); break;
    case Cut: UserInput::cut(); break;
    case Paste: EXPECT_TRUE(UserInput::paste()); break;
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

// Backspace at the end takes the last character as the user sees it, whatever code points make
// it: a flag is two regional indicators, a family emoji people joined by zero-width joiners.
TEST_F(EditingKeysTest, BackspaceTakesTheWholeCharacterBeforeTheInsertionPoint)
{
    const struct {
        const char* what;
        const char* last;
    } cases[] = {
        {"a flag", "\U0001F1E8\U0001F1F3"},
        {"a family", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"e and a combining acute accent", "e\u0301"},
        {"a Han character", "中"},
        {"a surrogate pair", "😀"},
        {"a plain letter", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string("文a") + c.last;
        auto field = focused<TextField>(text);
        press(Bksp);
        EXPECT_EQ(field->text(), "文a");
        EXPECT_EQ(field->insertionPoint(), 2u);
        field->removeFromSuperview();

        auto view = focused<TextView>(text + "\n" + c.last, {10, 200, 300, 120});
        press(Bksp);
        press(Up);
        press(End);
        press(Bksp);
        EXPECT_EQ(view->text(), "文a\n") << "in a text view";
        view->removeFromSuperview();
    }
}

// What a field holds for the selection cases, with the limits of the application's own inputs:
// a phone number (11 digits), a short code (5 characters), a password.
enum class Limits { Plain, Phone, Short, Secret, Lines };

struct SelectionCase {
    Limits limits;
    const char* text;              // editing starts with the insertion point at its end
    std::vector<Key> keys;
    const char* after;             // the text after the keys
    size_t selectedFrom, selectedLength;
    const char* clipboard;         // the clipboard after them (it starts as "clip")
};

const SelectionCase kSelectionCases[] = {
    {Limits::Plain, "abcdef", {SL, SL}, "abcdef", 4, 2, "clip"},
    {Limits::Plain, "abcdef", {SL, SL, X}, "abcdX", 5, 0, "clip"},
    {Limits::Plain, "abcdef", {SL, SL, SR}, "abcdef", 5, 1, "clip"},
    {Limits::Plain, "abcdef", {SHome, Copy, End, Paste}, "abcdefabcdef", 12, 0, "abcdef"},
    {Limits::Plain, "abcdef", {L, L, SL, Cut}, "abcef", 3, 0, "d"},
    {Limits::Plain, "abcdef", {Home, SR, SR, Cut, End, Paste}, "cdefab", 6, 0, "ab"},
    {Limits::Plain, "abcdef", {SL, SL, Paste}, "abcdclip", 8, 0, "clip"},
    {Limits::Plain, "abc", {All, Bksp}, "", 0, 0, "clip"},
    {Limits::Plain, "abc", {All, Del}, "", 0, 0, "clip"},
    {Limits::Plain, "abc", {L, SL, Bksp}, "ac", 1, 0, "clip"},
    {Limits::Plain, "abc", {SL, SL, L}, "abc", 1, 0, "clip"},
    {Limits::Plain, "abc", {Home, SR, SR, R}, "abc", 2, 0, "clip"},
    {Limits::Plain, "abc", {Home, SEnd, SL}, "abc", 0, 2, "clip"},
    {Limits::Plain, "abc", {L, SHome, SEnd}, "abc", 2, 1, "clip"},
    {Limits::Plain, "a😀\U0001F1E8\U0001F1F3", {SL, SL, Copy}, "a😀\U0001F1E8\U0001F1F3", 1, 6, "😀\U0001F1E8\U0001F1F3"},
    {Limits::Plain, "abc", {Copy, Cut}, "abc", 3, 0, "clip"},
    {Limits::Phone, "13800138000", {SL, SL, SL, Paste}, "13800138000", 8, 3, "clip"},
    {Limits::Phone, "13800138000", {Home, SR, SR, Copy, End, Paste}, "13800138000", 11, 0, "13"},
    {Limits::Phone, "13800138000", {All, X}, "13800138000", 0, 11, "clip"},
    {Limits::Phone, "13800138000", {SL, D}, "13800138007", 11, 0, "clip"},
    {Limits::Phone, "13800138000", {Home, SR, SR, SR, Cut, End, Paste}, "00138000138", 11, 0, "138"},
    {Limits::Short, "abcde", {SL, SL, Paste}, "abccl", 5, 0, "clip"},
    {Limits::Short, "abcde", {All, Paste}, "clip", 4, 0, "clip"},
    {Limits::Secret, "secret", {All, Copy}, "secret", 0, 6, "clip"},
    {Limits::Secret, "secret", {All, Cut}, "secret", 0, 6, "clip"},
    {Limits::Secret, "secret", {All, X}, "X", 1, 0, "clip"},
    {Limits::Lines, "ab\ncd", {SHome, SL, Copy}, "ab\ncd", 2, 3, "\ncd"},
    {Limits::Lines, "ab\nab", {SUp, Cut}, "ab", 2, 0, "\nab"},
    {Limits::Lines, "ab\ncd", {All, Paste}, "clip", 4, 0, "clip"},
};

TEST_F(EditingKeysTest, SelectionKeysAndTheClipboardKeepEachFieldsLimits)
{
    std::string clipboard;
    UserInput::setClipboard([&] { return clipboard; }, [&](const std::string& text) { clipboard = text; });
    for (const SelectionCase& c : kSelectionCases) {
        SCOPED_TRACE(c.text);
        clipboard = "clip";
        std::shared_ptr<View> input;
        std::function<std::string()> text;
        std::function<TextSelection::Range()> selected;
        if (c.limits == Limits::Lines) {
            auto view = focused<TextView>(c.text, {10, 200, 300, 120});
            text = [view] { return view->text(); };
            selected = [view] { return view->selectedRange(); };
            input = view;
        } else {
            auto field = focused<TextField>(c.text);
            field->setKeyboardType(c.limits == Limits::Phone ? KeyboardType::NumberPad : KeyboardType::Default);
            field->setMaxLength(c.limits == Limits::Phone ? 11 : c.limits == Limits::Short ? 5 : 0);
            field->setSecureTextEntry(c.limits == Limits::Secret);
            text = [field] { return field->text(); };
            selected = [field] { return field->selectedRange(); };
            input = field;
        }
        for (Key key : c.keys) press(key);
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(selected().location, c.selectedFrom);
        EXPECT_EQ(selected().length, c.selectedLength);
        EXPECT_EQ(clipboard, c.clipboard);
        input->removeFromSuperview();
    }
}

// The up and down arrows in a text view go a line up or down, aiming where the run of such moves
// started; beyond the first or last line they go to its start or end. A one-line field has
// no other line.
TEST_F(EditingKeysTest, UpAndDownMoveALineInATextView)
{
    auto view = focused<TextView>("abc\nabcdef\nab", {10, 200, 300, 120});
    const struct {
        Key key;
        size_t caret;
    } steps[] = {{Up, 6}, {Up, 2}, {Up, 0}, {Down, 6}, {End, 10}, {Down, 13}, {Up, 10}, {Down, 13}, {Down, 13}, {Home, 11}, {Up, 4}};
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(view->insertionPoint(), step.caret) << "after the move to " << step.caret;
    }
    press(SUp);
    EXPECT_EQ(view->selectedRange().location, 0u);
    EXPECT_EQ(view->selectedRange().length, 4u);

    // A line the view wraps is a line too.
    auto wrapped = focused<TextView>("", {10, 340, 60, 120});
    wrapped->setText("mmmm mmmm mmmm mmmm");
    wrapped->layoutIfNeeded();
    press(Up);
    EXPECT_GT(wrapped->insertionPoint(), 0u);
    EXPECT_LT(wrapped->insertionPoint(), 15u);

    auto field = focused<TextField>("abc");
    press(L);
    press(Up);
    EXPECT_EQ(field->insertionPoint(), 0u);
    press(Down);
    EXPECT_EQ(field->insertionPoint(), 3u);
}

// The selection is drawn: a tint behind the selected characters, gone with the selection.
TEST_F(EditingKeysTest, TheSelectionIsTintedBehindItsText)
{
    auto tinted = [&](Rect area) {
        Snapshot picture = Snapshot::ofWindow(*window);
        int count = 0;
        for (double y = area.y + 0.25; y < area.maxY(); y += 0.5)
            for (double x = area.x + 0.25; x < area.maxX(); x += 0.5) count += picture.pixelAt({x, y}) == SelectionHighlight::kColor;
        return count;
    };
    auto field = focused<TextField>("abcdefgh", {10, 100, 300, 40});
    EXPECT_EQ(tinted({10, 100, 300, 40}), 0);
    press(SHome);
    const double textWidth = TextMeasurer::lineWidth("abcdefgh", field->font());
    EXPECT_GT(tinted({10, 100, textWidth / 2, 40}), 100) << "the first half of the text";
    EXPECT_GT(tinted({10 + textWidth / 2, 100, textWidth / 2, 40}), 100) << "the second half";
    EXPECT_EQ(tinted({10 + textWidth + 2, 100, 300 - textWidth - 2, 40}), 0) << "nothing past the text";
    press(R);
    EXPECT_EQ(tinted({10, 100, 300, 40}), 0);
    field->removeFromSuperview();

    auto view = focused<TextView>("abcdef\nabcdef\nabcdef", {10, 200, 300, 120});
    press(Up);
    press(SUp);
    const double line = TextMeasurer::lineHeight(view->font());
    const double top = 200 + view->textInsets().top;
    EXPECT_GT(tinted({10, top, 300, line}), 100) << "the first line from the start of the selection";
    EXPECT_GT(tinted({10, top + line, 300, line}), 100) << "the second line up to its end";
    EXPECT_EQ(tinted({10, top + 2 * line + 1, 300, line}), 0) << "not the third line";
}

// Where the insertion point before the byte `index` of an input's shown text lies on screen,
// `dx` points to its right, halfway down its line.
Point onScreenAt(View& input, const std::string& text, const Font& font, double width, size_t index, double dx)
{
    View* label = ViewQuery::findText(input, text);
    EXPECT_NE(label, nullptr);
    if (!label) return {};
    const Rect at = TextMeasurer::insertionPoint(text, font, width, index);
    const double y = width == TextMeasurer::kNoLimit ? label->height() / 2 : at.y + at.height / 2;
    return label->convertToScreen({at.x + dx, y});
}

// The mouse selects as a desktop's does: a drag across text selects the whole characters it
// crosses (also in an input on a page that scrolls, which the drag leaves where it is), a double
// click the word; Ctrl+C copies it. A touch that does not move still only puts the caret.
TEST_F(EditingKeysTest, TheMouseSelectsByDraggingAndAWordByADoubleClick)
{
    std::string clipboard;
    UserInput::setClipboard([&] { return clipboard; }, [&](const std::string& text) { clipboard = text; });
    auto page = std::make_shared<ScrollView>(Rect{0, 0, 320, 568});
    page->setContentSize({320, 2000});
    window->addSubview(page);
    const double wide = TextMeasurer::kNoLimit;

    // Across "张三" in a field not yet edited: from inside the left half of 张 to inside the right
    // half of 三.
    const std::string name = "我是张三老师";
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 40});
    field->setText(name);
    page->addSubview(field);
    Window::layoutAll();
    const size_t zhang = std::string("我是").size(), pastSan = std::string("我是张三").size();
    UserInput::drag(onScreenAt(*field, name, field->font(), wide, zhang, 3),
                    onScreenAt(*field, name, field->font(), wide, pastSan, -3));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedText(), "张三");
    EXPECT_EQ(page->contentOffset(), Point({0, 0}));
    EXPECT_TRUE(UserInput::copy());
    EXPECT_EQ(clipboard, "张三");
    EXPECT_EQ(field->text(), name);

    // Backwards across two lines of a text view, from after "第二" on the second line to after
    // "第一" on the first.
    const std::string lines = "第一行文字\n第二行文字";
    auto view = std::make_shared<TextView>(Rect{10, 200, 300, 120});
    view->setText(lines);
    page->addSubview(view);
    Window::layoutAll();
    const double width = ViewQuery::findText(*view, lines)->width();
    const size_t afterFirst = std::string("第一").size(), afterSecond = std::string("第一行文字\n第二").size();
    UserInput::drag(onScreenAt(*view, lines, view->font(), width, afterSecond, 2),
                    onScreenAt(*view, lines, view->font(), width, afterFirst, -2));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_EQ(view->selectedText(), "行文字\n第二");
    EXPECT_EQ(page->contentOffset(), Point({0, 0}));
    EXPECT_TRUE(UserInput::copy());
    EXPECT_EQ(clipboard, "行文字\n第二");

    // A double click on a word, in the field and in the text view.
    field->setText("hello world");
    Window::layoutAll();
    UserInput::tap(onScreenAt(*field, "hello world", field->font(), wide, 8, 0), 2);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedText(), "world");
    EXPECT_TRUE(UserInput::copy());
    EXPECT_EQ(clipboard, "world");
    advance(1);
    view->setText("say hello there");
    Window::layoutAll();
    const double viewWidth = ViewQuery::findText(*view, "say hello there")->width();
    UserInput::tap(onScreenAt(*view, "say hello there", view->font(), viewWidth, 6, 0), 2);
    EXPECT_EQ(view->selectedText(), "hello");
    EXPECT_TRUE(UserInput::copy());
    EXPECT_EQ(clipboard, "hello");
    advance(1);

    // A tap that does not move puts the insertion point there, nothing selected.
    UserInput::tap(onScreenAt(*view, "say hello there", view->font(), viewWidth, 3, 0.5));
    EXPECT_TRUE(view->selectedText().empty());
    EXPECT_EQ(view->insertionPoint(), 3u);
}

TEST_F(EditingKeysTest, KeysWithoutAFocusDoNothing)
{
    EXPECT_FALSE(UserInput::moveInsertionPoint(CaretMove::Back));
    EXPECT_FALSE(UserInput::deleteForward());
    EXPECT_FALSE(UserInput::tab());
    EXPECT_FALSE(UserInput::selectAll());
    UserInput::setClipboard([] { return std::string("x"); }, [](const std::string&) { ADD_FAILURE() << "copied"; });
    EXPECT_FALSE(UserInput::paste());
    EXPECT_FALSE(UserInput::copy());
    EXPECT_FALSE(UserInput::cut());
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
    EXPECT_TRUE(UserInput::pressEscape()) << "no alert: escape ends editing";
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(UserInput::pressEscape()) << "nothing in front, nothing editing: escape does nothing";
}

// Escape goes to the frontmost close shown on the screen: a sheet's cancel entry before anything
// behind the sheet, and a close button before the views behind it; what is hidden, off the
// screen or under a view that takes no touches is passed over.
TEST_F(EditingKeysTest, EscapeGoesToTheFrontmostCloseShown)
{
    std::vector<std::string> closed;
    auto closer = [&](const std::string& name, Rect frame, View& in) {
        auto button = std::make_shared<Button>(frame);
        button->addAction(TouchUpInside, [&closed, name](Control&) { closed.push_back(name); });
        button->setClosesOnEscape(true);
        in.addSubview(button);
        return button;
    };
    auto back = closer("back", {0, 100, 50, 50}, *window);
    auto panel = std::make_shared<View>(Rect{0, 200, 320, 100});
    window->addSubview(panel);
    auto front = closer("front", {0, 0, 50, 50}, *panel);
    auto hidden = closer("hidden", {60, 0, 50, 50}, *panel);
    hidden->setHidden(true);
    auto below = closer("below the screen", {0, 400, 50, 50}, *panel);
    auto untouchable = std::make_shared<View>(Rect{0, 0, 320, 568});
    untouchable->setUserInteractionEnabled(false);
    window->addSubview(untouchable);
    closer("in a view taking no touches", {0, 0, 50, 50}, *untouchable);

    auto sheet = std::make_shared<ActionSheet>("");
    sheet->addButton("拍照");
    std::optional<int> chosen;
    sheet->setHandler([&](ActionSheet&, int index) { chosen = index; });
    sheet->showIn(window.get());
    EXPECT_TRUE(UserInput::pressEscape()) << "a sheet without a cancel entry keeps the key";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(chosen);
    sheet->dismiss();

    auto cancelable = std::make_shared<ActionSheet>("");
    cancelable->addButton("拍照");
    const int cancel = cancelable->addCancelButton("取消");
    cancelable->setHandler([&](ActionSheet&, int index) { chosen = index; });
    cancelable->showIn(window.get());
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_FALSE(cancelable->isVisible());
    EXPECT_EQ(chosen, cancel);
    EXPECT_TRUE(closed.empty());

    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_EQ(closed, (std::vector<std::string>{"front"}));
    front->setEnabled(false);
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_EQ(closed, (std::vector<std::string>{"front", "back"}));
    back->removeFromSuperview();
    EXPECT_FALSE(UserInput::pressEscape());
}

}  // namespace
