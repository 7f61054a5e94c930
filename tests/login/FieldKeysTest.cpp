/*
 * Checks how the keys a desktop user presses leave or move between one-line fields on the real
 * first-use screens, driven through the LoginScreensTest helpers and the simulator. The first test
 * is table driven: each case opens and focuses a field, types, presses Return, checks whether
 * editing and the keyboard stay, then runs its own check and returns to the verification screen.
 * The cases run in table order from one start, so each must leave the verification screen in front
 * for the next. The second test walks Tab and Shift+Tab through the sign-in's fields and then
 * presses Escape.
 */
#include "login/LoginScreensTest.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "messaging/SearchUserBoard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UserInput.h"
#include "views/login/QelSchoolSearchResultViewController.h"

#include <functional>

using namespace platform;

namespace {

// The colleague search board sends one request here when it appears with its preset key, so
// Return's search is the second one counted.
constexpr const char* kSearchTeachers = "app/friend/search_teacher_user.action";

// A verified person with an account; pushLogin hands it to the sign-in board, whose phone field
// then shows the phone given here as text.
Value verifiedUser()
{
    return Value::dict({{"validStatus", true}, {"id", "7"}, {"phone", "13800000007"}, {"userLevel", "3"}});
}

// The keys a desktop user leaves a one-line field by, on the screens that have one.
class FieldKeysTest : public LoginScreensTest {
protected:
    // Counts the requests the simulator has received on this path so far; after pumpFor, an
    // unchanged count shows nothing was sent.
    size_t sent(const char* path) const { return requestsTo(path).size(); }
};

TEST_F(FieldKeysTest, ReturnDoesWhatTheFieldsReturnKeyDoesElseEndsEditing)
{
    struct Case {
        const char* field;
        std::function<TextField*()> open;   // the field, focused
        std::string typed;
        bool stillEditing;
        std::function<void(TextField&)> then;   // what else holds after Return
    };
    // Null while the table is built; the school-search case captures it by reference and only
    // reads it inside the loop, after startOnVerify has assigned it.
    VerifyBoard* verify = nullptr;
    const Case cases[] = {
        {"the sign-in's password: the button signs in, the key only ends editing",
         [&]() -> TextField* {
             LoginBoard* login = pushLogin(verifiedUser());
             TextField* field = login->field(LoginBoard::kFieldPassword);
             tap(*field);
             return field;
         },
         "secret", false,
         [&](TextField& field) {
             EXPECT_EQ(field.text(), "secret");
             pumpFor(50);
             EXPECT_EQ(sent(kLogin), 0u) << "Return is not the sign-in button";
             // Popping without animation puts the verification screen back in front for the next
             // case.
             topStack()->pop(false);
         }},
        {"the school search: the search key has nothing to do, so the search stays",
         [&]() -> TextField* {
             tap(*verify->field(VerifyBoard::kFieldSchool));
             QelSchoolChooseViewController* open = chooser();
             // A null return makes the loop's ASSERT_NE stop the test at this case.
             if (!open) return nullptr;
             TextField* field = open->searchBar()->searchField();
             tap(*field);
             return field;
         },
         "bj", true,
         [&](TextField& field) {
             EXPECT_EQ(field.text(), "bj");
             QelSchoolSearchResultViewController* results = chooser()->schoolSearchResult();
             ASSERT_NE(results, nullptr);
             EXPECT_FALSE(results->view()->isHidden()) << "the results stay in sight";
             chooser()->dismiss(false);
         }},
        {"the colleague search: the key is its search button",
         [&]() -> TextField* {
             signIn();
             auto board = make<SearchUserBoard>();
             board->setStrKey("王");
             board->setIsSearchTeacher(true);
             topStack()->push(board, false);
             Window::layoutAll();
             // Waiting for the first search, sent when the board appears with "王", makes the wait
             // in the check mean the search that Return sent.
             if (!waitForRequestsTo(kSearchTeachers, 1)) return nullptr;
             TextField* field = board->searchField();
             tap(*field);
             return field;
         },
         "李", false,
         [&](TextField&) {
             EXPECT_TRUE(waitForRequestsTo(kSearchTeachers, 2)) << "Return searched again";
             topStack()->pop(false);
         }},
    };
    verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TextField* field = c.open();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isFirstResponder());
        ASSERT_TRUE(Keyboard::isShown());
        EXPECT_TRUE(UserInput::type(c.typed));
        EXPECT_TRUE(UserInput::pressReturn());
        // Only the school search keeps its focus; in the other two cases Return ends editing.
        EXPECT_EQ(field->isFirstResponder(), c.stillEditing);
        EXPECT_EQ(Keyboard::isShown(), c.stillEditing) << "the keyboard leaves with editing";
        c.then(*field);
        // Every reply a case caused is handled before the next case starts, so a late reply cannot
        // act on the next screen.
        advance(1);
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }
}

// Tab and Shift+Tab go round the sign-in's two fields, from no focus too; Escape, with nothing
// in front to close, ends editing.
TEST_F(FieldKeysTest, TabGoesRoundTheSignInsFieldsAndEscapeEndsEditing)
{
    ASSERT_NE(startOnVerify(), nullptr);
    LoginBoard* login = pushLogin(verifiedUser());
    TextField* phone = login->field(LoginBoard::kFieldPhone);
    TextField* password = login->field(LoginBoard::kFieldPassword);
    ASSERT_FALSE(phone->isFirstResponder());
    const struct {
        bool backwards;
        TextField* focused;
    } steps[] = {{false, phone}, {false, password}, {false, phone}, {true, password}, {true, phone}};
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++step));
        EXPECT_TRUE(UserInput::tab(s.backwards));
        EXPECT_TRUE(s.focused->isFirstResponder());
    }
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_FALSE(phone->isFirstResponder());
    EXPECT_FALSE(Keyboard::isShown());
    EXPECT_EQ(visibleScreen(), login) << "Escape closed nothing";
    // Escape left no field focused, so this checks Shift+Tab starting from no focus.
    EXPECT_TRUE(UserInput::tab(true));
    EXPECT_TRUE(password->isFirstResponder()) << "with no focus, Shift+Tab takes the last field";
}

}  // namespace
