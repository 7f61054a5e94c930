// What an open chat costs the interface thread after each poll: loadCache reads the partner's
// rows from a chat store of 100,000 rows, writes every row's height and time label and reloads
// the list with its end in view. Chats of 5,000 and 1,000 messages of 100 UTF-16 units
// (Chinese, Latin and emoji tokens; every 20th a picture). "reload" rounds keep the measuring
// caches of the round before, as the poller's reloads do; the cold round starts with them empty.
// Before each round a poll files a message for another chat (untimed), so the open chat reads
// its rows again; the "unwritten" round is the reload after a poll that filed nothing.
// The floor steps the same query with the SQLite C API, reads its text columns and sums heights
// from a width table made before timing. The goal: within three times the floor.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/EmojiTable.h"
#include "core/LoginStore.h"
#include "messaging/ChatBoard.h"
#include "messaging/ChatDB.h"
#include "platform/base/AppPaths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/TableView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

constexpr int kRows = 100000;
constexpr const char* kOwnId = "7";
const char* const kFaces[] = {"[微笑]", "[撇嘴]", "[色色]", "[发呆]", "[得意]", "[流泪]", "[害羞]"};
const char* const kHistory =
    "SELECT id, sendDate, msgType, contentType, content, sendUserId, sendUserName, sendUserPic, userId, marking, "
    "groupId, groupName, groupPicUrl FROM chat WHERE msgType = 1 AND ((sendUserId = ?1 AND userId = ?2) OR "
    "(sendUserId = ?2 AND userId = ?1)) ORDER BY sendDate, rowid";

// 100 UTF-16 units: 64 ideographs, 24 Latin letters and spaces, 3 tokens of 4 units.
std::string messageText(int seed)
{
    std::u16string units;
    for (int i = 0; i < 64; ++i) {
        units += static_cast<char16_t>(0x4E00 + ((seed * 131 + i * 37) % 3000));
        if (i % 21 == 20) units += utf8ToUtf16(kFaces[(seed + i) % 7]);
    }
    for (int i = 0; i < 24; ++i) units += static_cast<char16_t>(i % 6 == 5 ? ' ' : 'a' + (seed + i) % 26);
    return utf16ToUtf8(units);
}

std::string dateOf(int n)
{
    // A message a minute, from 2026-01-01 on.
    char text[32];
    std::snprintf(text, sizeof text, "202601%02d %02d:%02d:00", 1 + n / 1440, n / 60 % 24, n % 60);
    return text;
}

Value chatRow(int n, const std::string& sender, const std::string& receiver)
{
    bool picture = n % 20 == 19;
    Value row = Value::dict({{"id", "m" + std::to_string(n)},
                             {"msgType", 1},
                             {"contentType", picture ? 2 : 1},
                             {"content", picture ? "http://127.0.0.1:1/p" + std::to_string(n) + ".png" : messageText(n)},
                             {"sendUserId", sender},
                             {"sendUserName", "老师" + sender},
                             {"sendUserPic", ""},
                             {"sendDate", dateOf(n)}});
    if (sender == kOwnId) row.set("receiveId", receiver);
    return row;
}

// A store of kRows rows: the chats with "12" (5,000) and "13" (1,000), both ways, and the rest
// with a thousand other users.
void fillStore()
{
    ChatDB& store = *ChatDB::sharedInstance();
    store.performInTransaction([&] {
        int n = 0;
        auto chat = [&](const std::string& partner, int count) {
            for (int i = 0; i < count; ++i, ++n)
                store.insert(i % 2 ? chatRow(n, kOwnId, partner) : chatRow(n, partner, kOwnId));
        };
        chat("12", 5000);
        chat("13", 1000);
        while (n < kRows) chat(std::to_string(1000 + n % 1000), 1);
    });
}

class ChatScreen {
public:
    ChatScreen()
    {
        const std::string dir = std::filesystem::temp_directory_path() / "teacher-chat-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AppPaths::configure(dir);
        RunLoop::main().reset(true);
        EmojiTable::shared() = EmojiTable::fromBundle();
        LoginStore::replaceOwnRecord(Value::dict({{"id", kOwnId}, {"sessionId", "s"}}));
        fillStore();
        for (const char* partner : {"12", "13"}) {
            auto board = make<ChatBoard>();
            board->setDictFriend(Value::dict({{"id", partner}, {"nickName", "李老师"}}));
            board->view();   // builds the screen, its list and the first load
            boards_[partner] = board;
        }
        storePath_ = AppPaths::documentsDir() + "/chat.sqlite";
    }

    void reload(const std::string& partner)
    {
        ChatBoard& board = *boards_[partner];
        board.loadCache();
        board.myTableView->layoutIfNeeded();
    }
    size_t rows(const std::string& partner) { return boards_[partner]->arrayMessage().count(); }
    const std::string& storePath() const { return storePath_; }

private:
    std::map<std::string, std::shared_ptr<ChatBoard>> boards_;
    std::string storePath_;
};

ChatScreen& screen()
{
    static ChatScreen* chat = new ChatScreen;
    return *chat;
}

void reload(benchmark::State& state, const char* partner, bool cold, bool written = true)
{
    ChatScreen& chat = screen();
    chat.reload(partner);
    int n = kRows;
    for (auto _ : state) {
        if (cold || written) {
            state.PauseTiming();
            if (cold) TextMeasurer::clearCaches();
            if (written) ChatDB::sharedInstance()->insert(chatRow(n++, "999", kOwnId));
            state.ResumeTiming();
        }
        chat.reload(partner);
    }
    state.counters["rows"] = static_cast<double>(chat.rows(partner));
}

void reload5000(benchmark::State& state) { reload(state, "12", false); }
void reload1000(benchmark::State& state) { reload(state, "13", false); }
void reload5000Cold(benchmark::State& state) { reload(state, "12", true); }
void reload5000Unwritten(benchmark::State& state) { reload(state, "12", false, false); }
BENCHMARK(reload5000)->Unit(benchmark::kMillisecond);
BENCHMARK(reload1000)->Unit(benchmark::kMillisecond);
BENCHMARK(reload5000Cold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(reload5000Unwritten)->Unit(benchmark::kMillisecond);

// The floor: the query stepped directly, every text column read, heights from the table.
void floor(benchmark::State& state, const char* partner)
{
    ChatScreen& chat = screen();
    std::map<char32_t, double> measured;
    const Font font = Font::system(14);
    for (int n = 0; n < 6000; ++n)
        for (char32_t c : codePoints(messageText(n)))
            if (!measured.count(c)) measured[c] = TextMeasurer::glyphWidth(toUtf8(c), font);
    std::vector<double> widths(0x10000, 0);
    for (const auto& [c, w] : measured)
        if (c < 0x10000) widths[c] = w;

    sqlite3* db = nullptr;
    sqlite3_open_v2(chat.storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kHistory, -1, &statement, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(statement, 1, kOwnId, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, partner, -1, SQLITE_STATIC);
        double total = 0;
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < 13; ++column) {
                const unsigned char* text = sqlite3_column_text(statement, column);
                bytes += text ? static_cast<size_t>(sqlite3_column_bytes(statement, column)) : 0;
            }
            if (sqlite3_column_int(statement, 3) != 1) {
                total += 115;
                continue;
            }
            std::u16string units = utf8ToUtf16(reinterpret_cast<const char*>(sqlite3_column_text(statement, 4)));
            double x = 0, lines = 1;
            for (char16_t unit : units) {
                double w = widths[unit];
                if (x + w > 150) {
                    x = 0;
                    ++lines;
                }
                x += w;
            }
            total += std::max(70.0, lines * 18 + 40);
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void floor5000(benchmark::State& state) { floor(state, "12"); }
void floor1000(benchmark::State& state) { floor(state, "13"); }
BENCHMARK(floor5000)->Unit(benchmark::kMillisecond);
BENCHMARK(floor1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
