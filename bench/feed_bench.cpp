// What a page of the public-account feed costs the interface thread when it arrives: the stored
// reply of 10 messages (120 characters with 6 emoji tokens, 4 pictures and 5 comments each) is
// cleaned and parsed, its rows are prepared, the list reloads and the rows in view are drawn
// into an off-screen picture of the window. The pictures are in the picture cache, decoded,
// before timing: nothing goes to the network while it is measured. A cold page starts with
// empty measuring caches; a warm one keeps those of the page before (the same texts again, as a
// pull-down brings them). The floor draws the same window with an empty list. The goal: a warm
// page under 8 ms on an 8-core desktop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimScript.h"
#include "core/BlankText.h"
#include "core/EmojiTable.h"
#include "core/LoginStore.h"
#include "core/ReplyEnvelope.h"
#include "platform/base/AppPaths.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/net/WebImageCache.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/TableView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/Window.h"
#include "public/PublicInfoView.h"
#include "../tests/support/TinyPng.h"

using namespace platform;

namespace {

constexpr int kMessages = 10;
constexpr int kPictures = 4;
constexpr int kComments = 5;
constexpr int kAccounts = 4;
const char* const kFaces[] = {"[微笑]", "[撇嘴]", "[色色]", "[发呆]", "[得意]", "[流泪]", "[害羞]"};

// Characters from a few thousand common ideographs with a Latin word now and then, varied by
// seed, with `faces` emoji tokens spread among them.
std::string text(int characters, int faces, int seed)
{
    std::u32string chars;
    for (int i = 0; i < characters; ++i)
        chars += i % 30 == 29 ? U' ' : i % 30 >= 25 ? char32_t(U'a' + (seed + i) % 26)
                                                    : char32_t(0x4E00 + ((seed * 131 + i * 37) % 3000));
    std::string utf8;
    const int every = faces > 0 ? characters / faces : characters + 1;
    for (int i = 0; i < characters; ++i) {
        const char32_t c = chars[static_cast<size_t>(i)];
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        if (i % every == every - 1) utf8 += kFaces[(seed + i) % 7];
    }
    return utf8;
}

std::string pictureAddress(const std::string& base, int n) { return base + "files/feed" + std::to_string(n) + ".png"; }

// A megabyte of the text above, emoji tokens among it.
std::string megabyteText(int seed)
{
    std::string made;
    const std::string piece = text(3000, 18, seed);
    while (made.size() < (size_t(1) << 20)) made += piece;
    return made;
}

std::string storedFeedReply(const std::string& base, bool megabytes = false)
{
    Value messages = Value::array();
    for (int n = 0; n < kMessages; ++n) {
        Value pics = Value::array();
        for (int p = 0; p < kPictures; ++p) pics.append(Value::dict({{"url", pictureAddress(base, n * kPictures + p)}}));
        Value comments = Value::array();
        for (int c = 0; c < kComments; ++c)
            comments.append(Value::dict({{"id", 9000 + n * kComments + c},
                                         {"userNickName", "同学" + std::to_string(c)},
                                         {"content", text(20, 1, n * kComments + c)},
                                         {"createDate", "20260101 09:00"},
                                         {"userId", 30 + c},
                                         {"userPicUrl", ""},
                                         {"publicOrgId", n % kAccounts},
                                         {"publicOrgMsgId", 5000 + n}}));
        messages.append(Value::dict({{"id", 5000 + n},
                                     {"publicOrgId", n % kAccounts},
                                     {"publicOrgName", megabytes ? megabyteText(n + 50) : "校园公众号" + std::to_string(n % kAccounts)},
                                     {"publicOrgPic", pictureAddress(base, 100 + n % kAccounts)},
                                     {"createUserId", "7"},
                                     {"content", megabytes ? megabyteText(n) : text(120, 6, n)},
                                     {"createDate", "20260101 08:00"},
                                     {"picNum", kPictures},
                                     {"pics", pics},
                                     {"commentNum", kComments + 2},
                                     {"comments", comments}}));
    }
    return JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"ERRCODE", 0}, {"ERRMSG", ""}, {"result", messages}}));
}

// The feed pane as the public-accounts tab shows it on a 320 × 568 phone, signed in to a
// simulator that serves its pictures (fetched once, before timing) and its first page.
class Feed {
public:
    Feed()
    {
        const std::string dir = std::filesystem::temp_directory_path() / "teacher-feed-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AppPaths::configure(dir);
        RunLoop::main().reset(true);
        EmojiTable::shared() = EmojiTable::fromBundle();
        sim_ = std::make_unique<schoolsim::SchoolSim>();
        sim_->start();
        reply = storedFeedReply(sim_->baseUrl());
        megabyteReply = storedFeedReply(sim_->baseUrl(), true);
        LoginStore::setSchool(Value::dict({{"schoolId", 1}, {"schoolServiceURL", sim_->baseUrl()}}));
        LoginStore::replaceOwnRecord(Value::dict({{"id", "7"}, {"sessionId", "s"}}));
        sim_->http().script(PublicInfoView::kListPath,
                            schoolsim::SimScript::replyWith(schoolsim::SimReply::json(reply)).always());
        fetchPictures();

        window_ = std::make_shared<Window>();
        window_->setBackgroundColor(Color::white());
        window_->makeKeyAndVisible();
        pane_ = make<PublicInfoView>(Rect{0, 50 + 64, 320, 568 - 100 - 64});
        window_->addSubview(pane_);
        pane_->loadContent();
        RunLoop::main().pumpUntil([&] { return pane_->arrayPublicMsg().count() == kMessages; });
    }

    std::string reply;
    std::string megabyteReply;  // names and bodies of a megabyte each

    // The steps of a page reply: the body cleaned as the feed cleans it, parsed, shown.
    void pageArrives(const std::string& body)
    {
        std::string cleaned;
        cleaned.reserve(body.size());
        for (char c : body)
            if (c != '\r' && c != '\n') cleaned.push_back(c);
        std::optional<ReplyEnvelope> envelope = ReplyEnvelope::parse(BlankText::trimmed(cleaned));
        pane_->showPage(envelope ? envelope->result() : Value::array());
        window_->layoutIfNeeded();
    }
    // A large page: its reply is read off the loop, as large replies are, and shown.
    void parsedPageArrives(const ReplyEnvelope& envelope)
    {
        pane_->showPage(envelope.result());
        window_->layoutIfNeeded();
    }
    void draw(Painter& painter) { drawViewTree(*window_, painter); }
    Size size() const { return window_->bounds().size(); }
    int rowsInView() const { return static_cast<int>(pane_->myTableView()->visibleCells().size()); }

private:
    void fetchPictures()
    {
        std::vector<std::string> addresses;
        for (int n = 0; n < kMessages * kPictures; ++n) addresses.push_back(pictureAddress(sim_->baseUrl(), n));
        for (int n = 0; n < kAccounts; ++n) addresses.push_back(pictureAddress(sim_->baseUrl(), 100 + n));
        for (const std::string& address : addresses) {
            const std::string path = address.substr(sim_->baseUrl().size());
            sim_->http().script(path, schoolsim::SimScript::replyWith(
                                          schoolsim::SimReply::text(tinyPng(160, 160), "image/png"))
                                          .always());
        }
        prefetchImageURLs(addresses);
        RunLoop::main().pumpUntil([&] {
            for (const std::string& address : addresses)
                if (!WebImageCache::shared().cachedPicture(address)) return false;
            return true;
        });
    }

    std::unique_ptr<schoolsim::SchoolSim> sim_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<PublicInfoView> pane_;
};

Feed& feed()
{
    static Feed* made = new Feed;
    return *made;
}

void page(benchmark::State& state, bool cold)
{
    Feed& f = feed();
    Snapshot picture(f.size());
    f.pageArrives(f.reply);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            TextMeasurer::clearCaches();
            state.ResumeTiming();
        }
        f.pageArrives(f.reply);
        f.draw(picture.painter());
    }
    state.counters["rows in view"] = f.rowsInView();
    // FEED_BENCH_PNG=file.png saves the picture it times.
    if (const char* path = std::getenv("FEED_BENCH_PNG")) picture.writePng(path);
}

void pageCold(benchmark::State& state) { page(state, true); }
void pageWarm(benchmark::State& state) { page(state, false); }
BENCHMARK(pageCold)->Unit(benchmark::kMillisecond);
BENCHMARK(pageWarm)->Unit(benchmark::kMillisecond);

// The floor: the same window drawn with the list empty.
void emptyListFloor(benchmark::State& state)
{
    Feed& f = feed();
    Snapshot picture(f.size());
    f.pageArrives(JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"result", Value::array()}})));
    for (auto _ : state) f.draw(picture.painter());
    f.pageArrives(f.reply);
}
BENCHMARK(emptyListFloor)->Unit(benchmark::kMillisecond);

// A page whose names and bodies are a megabyte each, as a hostile server may send: read as JSON
// off the loop, as a large reply is, then shown and drawn in one turn of the run loop. The goal:
// under 100 ms of the loop's processor time, with the measuring caches empty.
void megabytePage(benchmark::State& state)
{
    Feed& f = feed();
    Snapshot picture(f.size());
    for (auto _ : state) {
        state.PauseTiming();
        TextMeasurer::clearCaches();
        f.pageArrives(f.reply);
        std::optional<ReplyEnvelope> envelope = ReplyEnvelope::parse(f.megabyteReply);
        state.ResumeTiming();
        f.parsedPageArrives(*envelope);
        f.draw(picture.painter());
    }
    state.counters["rows in view"] = f.rowsInView();
    f.pageArrives(f.reply);
}
BENCHMARK(megabytePage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
