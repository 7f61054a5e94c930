#pragma once

#include "support/AppHarness.h"
#include "support/ReplyBodies.h"
#include "support/RequestFields.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "SimScript.h"

#include "core/EmojiTable.h"
#include "core/PostImage.h"
#include "core/shell/MainBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace public_test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Where every picture of these screens goes up.
constexpr const char* kImageUploadPath = PostImage::kUploadPath;

using reply_bodies::ok;
using reply_bodies::status;

// A list query the server refused, worded as the lists' server words it.
inline platform::Value queryRefused(int code) { return status(code, "查询失败"); }

// Texts of emoji tokens only, so that heights never depend on the font: 13 fit a line of 240.
inline std::string emojiTokens(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) text += "[微笑]";
    return text;
}

// The ids first, first + 1, ... of `count` rows.
inline std::vector<long long> idRange(long long first, long long count)
{
    std::vector<long long> out;
    for (long long id = first; id < first + count; ++id) out.push_back(id);
    return out;
}

using request_fields::fieldOf;

inline platform::PixelImageRef picture(int width, int height)
{
    return std::make_shared<platform::PixelImage>(width, height,
                                                  std::vector<uint8_t>(size_t(width) * size_t(height) * 3, 120));
}

inline platform::Value uploaded(int id)
{
    return ok(platform::Value::dict({{"id", id}, {"url", "http://127.0.0.1:1/p" + std::to_string(id) + ".jpg"}}));
}

}  // namespace public_test

// The application started and signed in as the sample teacher ("7"); the public-account
// screens go on the main screen's stack as the panes push them.
class PublicAccountsHarness : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        EmojiTable::shared() = EmojiTable::fromBundle();
    }
    void TearDown() override
    {
        AppHarness::TearDown();
        EmojiTable::shared() = EmojiTable();
    }

    // A new run for the next case of a table.
    void restart()
    {
        shutDown();
        platform::resetInterfaceState();
        boot();
    }
    void start()
    {
        signIn();
        startApp();
    }
    platform::BoardStack& mainStack() { return *MainBoard::sharedInstance()->stack(); }
    template <class Screen>
    Screen& push(std::shared_ptr<Screen> screen)
    {
        mainStack().push(screen, false);
        advance(1);
        platform::Window::layoutAll();
        return *screen;
    }
    platform::ViewController* top() { return mainStack().topViewController(); }
    // Replies are scripted as raw text.
    void replyText(const std::string& path, const std::string& text)
    {
        sim().http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(text)));
    }
    void hold(const std::string& path, const platform::Value& body)
    {
        sim().http().script(path, schoolsim::SimScript::replyWith(
                                      schoolsim::SimReply::json(platform::JsonCodec::serialize(body)))
                                      .stallFirst());
    }
    [[nodiscard]] bool held(size_t n)
    {
        return pumpUntil([&] { return sim().http().stalledCount() == n; });
    }
    void settle(const std::string& path, size_t n) { ASSERT_TRUE(waitForRequestsTo(path, n)) << path; }
};
