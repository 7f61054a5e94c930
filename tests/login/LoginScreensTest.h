#pragma once

#include "support/AppHarness.h"

#include "core/ChineseString.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "views/login/LoginBoard.h"
#include "views/login/QelSchoolChooseViewController.h"
#include "views/login/VerifyBoard.h"

#include <regex>
#include <string>
#include <utility>
#include <vector>

// The first-use screens on the real application, started with an empty data folder so that
// it opens on the identity verification, as a new user sees it.
class LoginScreensTest : public AppHarness {
protected:
    static constexpr const char* kSchoolList = "app/common/school_list.action";
    static constexpr const char* kAcademies = "app/common/get_academy_list.action";
    static constexpr const char* kSubjects = "app/common/init_static.action";
    static constexpr const char* kVerify = "app/user/valid_user.action";
    static constexpr const char* kLogin = "app/user/login.action";
    static constexpr const char* kPoll = "app/common/get_all_msg.action";
    static constexpr const char* kRefresh = "app/user/get_myself_user_info.action";
    // The sample schools: "示范实验学校" and "北郊电校".
    static constexpr const char* kSchoolA = "1001";
    static constexpr const char* kSchoolB = "1002";

    // The verification screen once the school list has come.
    VerifyBoard* startOnVerify()
    {
        startApp();
        auto* verify = dynamic_cast<VerifyBoard*>(visibleScreen());
        if (!verify) {
            ADD_FAILURE() << "the verification screen is not in front";
            return nullptr;
        }
        if (!pumpUntil([verify] { return !verify->arraySchools().empty(); }))
            ADD_FAILURE() << "the school list did not come";
        return verify;
    }

    QelSchoolChooseViewController* chooser() const
    {
        return dynamic_cast<QelSchoolChooseViewController*>(visibleScreen());
    }

    // Picks the entry with this id in the open chooser, as a tap on its row does, and closes it.
    void pickInChooser(const std::string& idStr)
    {
        auto* open = chooser();
        ASSERT_NE(open, nullptr) << "no chooser is open";
        const ChineseString* pick = nullptr;
        for (const auto& entry : open->schoolArray())
            if (entry.idStr() == idStr) pick = &entry;
        ASSERT_NE(pick, nullptr) << "the chooser lists no " << idStr;
        ChineseString entry = *pick;
        QelSchoolChooseViewController::postPick(entry);
        open->dismiss(false);
    }

    // A school picked in the chooser, its academies and subjects come. Every reply the pick
    // asked for is handled before the test goes on: a late one would take a later tip away.
    void pickSchool(VerifyBoard& verify, const std::string& schoolId)
    {
        tap(*verify.field(VerifyBoard::kFieldSchool));
        pickInChooser(schoolId);
        ASSERT_TRUE(pumpUntil([&] {
            return !verify.arrayAcademy().empty() && !verify.arrayPriSubject().empty() && repliesHandled();
        }));
    }

    void pickAcademy(VerifyBoard& verify, const std::string& academyId)
    {
        tap(*verify.field(VerifyBoard::kFieldAcademy));
        pickInChooser(academyId);
    }

    // The sheet up, its first subject taken with "确认", the sheet down.
    void confirmFirstSubject(VerifyBoard& verify)
    {
        tap(*verify.field(VerifyBoard::kFieldSubject));
        advance(VerifyBoard::kSlideDuration);
        tapText("确认");
        advance(VerifyBoard::kSlideDuration);
    }

    // The button lies where the keyboard stands: a user first puts the keyboard away with a tap
    // on the background above it.
    void tapVerifyButton(VerifyBoard& verify)
    {
        if (platform::Keyboard::isShown()) {
            platform::Rect content = verify.view()->screenFrame();
            tapAt(content.x + 10, content.y + 230);
        }
        platform::View* button = platform::ViewQuery::findText(*verify.view(), "身份验证");
        ASSERT_NE(button, nullptr);
        tap(*button);
    }

    // A verified person with an account, signing in at the first sample school.
    LoginBoard* pushLogin(platform::Value dictUser)
    {
        auto board = platform::make<LoginBoard>();
        board->setDictUser(std::move(dictUser));
        board->setDictSchool(platform::Value::dict({{"schoolId", kSchoolA},
                                                    {"schoolServiceURL", schoolUrl()},
                                                    {"verificationType", "0"},
                                                    {"verificationUrl", "http://auth.example/check"}}));
        topStack()->push(board, false);
        platform::Window::layoutAll();
        return board.get();
    }

    // The paths (with their query) and tags of the requests the debug log shows, in the order they were sent.
    static std::vector<std::pair<std::string, int>> sentRequests(const std::string& log)
    {
        static const std::regex line(R"(request \S*?/(app/\S*) tag (\d+):)");
        std::vector<std::pair<std::string, int>> sent;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            sent.emplace_back((*it)[1].str(), std::stoi((*it)[2].str()));
        return sent;
    }
};
