// Filing one 500-item poll reply into stores that already hold 100,000 chat rows and 1,000
// conversations, against the floor: the same statements as a bare prepared-statement loop
// with the SQLite C API, one transaction per file. Also reading the conversation list and
// one partner's 10,000-message history, each against a bare loop of its own.
#include "core/LoginStore.h"
#include "messaging/ChatDB.h"
#include "core/MessageDB.h"
#include "messaging/PollReplyFiler.h"
#include "platform/base/AppPaths.h"
#include "platform/net/ModelBase.h"
#include "platform/base/Value.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

using platform::Value;

namespace {

// The first 10,000 of the 100,000 seeded chat rows are the history with kPartner. The rest are
// spread over the other 999 friends, f1 to f999.
constexpr int kChatRows = 100000;
constexpr int kConversations = 1000;
// Of these 10,000, every 50th row is seeded with msgType 2, so a history read that keeps msgType 1
// returns 9,800 rows.
constexpr int kHistoryRows = 10000;
constexpr int kReplyItems = 500;
const char* const kUser = "7";
const char* const kPartner = "f0";

namespace fs = std::filesystem;

// One item of the reply in plain strings, for the floor.
struct PlainItem {
    // Mirror the fields of one reply item, so the floor binds the same values that PollReplyFiler
    // reads from the Value.
    std::string id, sendDate, content, sendUserId, sendUserName, sendUserPic;
    long long msgType = 1, contentType = 1;
};

std::string friendId(int i) { return "f" + std::to_string(i); }

// Zero-padded day, hour, minute and second fields make text order match numeric order. The day
// field wraps after 28 days (2,419,200 seconds), which is far above the largest input used here
// (200,000).
std::string dateOf(int second)
{
    char text[32];
    std::snprintf(text, sizeof text, "201603%02d %02d:%02d:%02d", 1 + second / 86400 % 28, second / 3600 % 24,
                  second / 60 % 60, second % 60);
    return text;
}

std::string textOf(int i) { return "老师您好，今天的作业已经提交了，请查收 [微笑] #" + std::to_string(i); }

// Treats OK, DONE and ROW as success. Any other code prints SQLite's message for that connection
// and ends the process, so a broken fixture never yields a timing.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "store_bench: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3_stmt* prepareOrDie(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times, matching the
    // bind, step and reset loops below.
    check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), db);
    return statement;
}

void bindText(sqlite3_stmt* s, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time. Callers can therefore pass
    // temporaries such as "c" + std::to_string(i) that die before sqlite3_step.
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The data folder with the seeded files kept aside, and the live files the stores open.
struct Fixture {
    std::string root;
    // The seed files are built once and never opened by the stores. The live files are overwritten
    // from them before each timed run, so every iteration starts from the same 100,000 and 1,000
    // rows.
    std::string seedChat, seedMessage, liveChat, liveMessage;
    Value reply;
    std::vector<PlainItem> plain;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in pattern in place and returns null on failure. In that
        // case a fixed folder is used instead.
        root = ::mkdtemp(pattern.data()) ? pattern : "/tmp/store-bench";
        // The paths and the logged-in record must be set before any store is opened. The live file
        // paths below are taken from documentsDir under this folder.
        platform::AppPaths::configure(root + "/data");
        LoginStore::replaceOwnRecord(Value::dict({{"id", kUser}, {"sessionId", "s"}}));
        liveChat = platform::AppPaths::documentsDir() + "/chat.sqlite";
        liveMessage = platform::AppPaths::documentsDir() + "/message.sqlite";
        seedChat = root + "/seed-chat.sqlite";
        seedMessage = root + "/seed-message.sqlite";
        seed();
        buildReply();
    }
    ~Fixture()
    {
        // The shared stores are released before the folder they point into is deleted.
        dropStores();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Called before the live files are replaced and after each store benchmark. The next
    // sharedInstance call then works on the current files rather than on a store set up earlier.
    static void dropStores()
    {
        platform::ModelBase::resetSharedInstance<MessageDB>();
        platform::ModelBase::resetSharedInstance<ChatDB>();
    }

    // The stores make their own schema; the rows go in through a bare connection.
    void seed()
    {
        { ChatDB schema(seedChat); }
        { MessageDB schema(seedMessage); }

        sqlite3* db = nullptr;
        check(sqlite3_open(seedChat.c_str(), &db), db);
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* insert = prepareOrDie(db,
            "INSERT INTO chat VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, 1, '', '', '', '')");
        // Seeds the chat rows in a single transaction. Example: i = 10000 is past the history, so
        // the other side is friendId(1 + 10000 % 999) = f11. Friend f0 is never chosen here.
        for (int i = 0; i < kChatRows; ++i) {
            // The partner's history first (both ways), then the other friends' messages.
            bool history = i < kHistoryRows;
            std::string other = history ? kPartner : friendId(1 + i % (kConversations - 1));
            // Odd rows are sent by kUser to the other side and even rows are received from it. The
            // partner's 10,000 rows therefore split 5,000 each way.
            bool sent = i % 2 == 1;
            bindText(insert, 1, "c" + std::to_string(i));
            bindText(insert, 2, dateOf(i));
            // Every 50th row (i = 49, 99, ...) gets msgType 2; the rest get 1.
            sqlite3_bind_int(insert, 3, i % 50 == 49 ? 2 : 1);
            bindText(insert, 4, textOf(i));
            bindText(insert, 5, sent ? kUser : other);
            bindText(insert, 6, "name " + (sent ? std::string(kUser) : other));
            bindText(insert, 7, "http://127.0.0.1/avatar/" + (sent ? std::string(kUser) : other) + ".png");
            bindText(insert, 8, sent ? other : kUser);
            check(sqlite3_step(insert), db);
            // Resetting keeps the statement for the next row. Every parameter is bound again
            // before the next step, so stale bindings never carry over.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);

        check(sqlite3_open(seedMessage.c_str(), &db), db);
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        // ?2 and ?3 each fill two columns, and unreadCount starts at '0' for every seeded
        // conversation.
        insert = prepareOrDie(db, "INSERT INTO message VALUES (?1, ?2, ?3, ?4, '0', ?5, ?6, ?7, ?2, '1', ?3, ?8)");
        for (int i = 0; i < kConversations; ++i) {
            bindText(insert, 1, "m" + std::to_string(i));
            bindText(insert, 2, friendId(i));
            bindText(insert, 3, "name " + friendId(i));
            bindText(insert, 4, "http://127.0.0.1/avatar/" + friendId(i) + ".png");
            bindText(insert, 5, textOf(i));
            // The conversation dates come after every chat row's date (second 100,000 onwards).
            bindText(insert, 6, dateOf(kChatRows + i));
            bindText(insert, 7, kUser);
            // Per ten conversations: one of msgType 2, one of 4, eight of 1. All 1,000 fall in the
            // list query's IN (1, 2, 3, 4, -2), so both list benchmarks should report 1,000 rows.
            sqlite3_bind_int(insert, 8, i % 10 == 9 ? 2 : (i % 10 == 8 ? 4 : 1));
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
    }

    // Mostly chat messages of known friends, some from new users, requests, friendship
    // notices and the two badge counts.
    void buildReply()
    {
        reply = Value::array();
        for (int i = 0; i < kReplyItems; ++i) {
            PlainItem item;
            int slot = i % 50;
            // Per 50 items: slots 0-39 are msgType 1, 40-43 are 2, 44-45 are 9, 46-47 are 5 and
            // 48-49 are 6. The 500 items therefore hold 400, 40, 20, 20 and 20 of these types.
            item.msgType = slot < 40 ? 1 : slot < 44 ? 2 : slot < 46 ? 9 : slot < 48 ? 5 : 6;
            // Slots 0-35 come from known friends and 36-49 from new senders "n<i>". Because 37 and
            // 1000 share no factor, (i * 37) % 1000 differs for each i below 1000. Each
            // known-friend item thus hits its own conversation; for example, i = 3 gives f111 and
            // i = 0 gives the partner f0.
            std::string sender = slot < 36 ? friendId((i * 37) % kConversations) : "n" + std::to_string(i);
            item.id = "r" + std::to_string(i);
            // Every item is newer than all seeded rows, and item 0 is the newest (second 200,000).
            // The floor walks the items in reverse, oldest first.
            item.sendDate = dateOf(2 * kChatRows - i);
            // msgType 5, 6 and 9 items carry a single digit (i % 9) as content, the others a chat
            // text.
            item.content = item.msgType >= 5 ? std::to_string(i % 9) : textOf(i);
            item.sendUserId = sender;
            item.sendUserName = "name " + sender;
            item.sendUserPic = "http://127.0.0.1/avatar/" + sender + ".png";
            plain.push_back(item);
            reply.append(Value::dict({{"id", item.id},
                                      {"msgType", item.msgType},
                                      {"contentType", item.contentType},
                                      {"content", item.content},
                                      {"sendUserId", item.sendUserId},
                                      {"sendUserName", item.sendUserName},
                                      {"sendUserPic", item.sendUserPic},
                                      {"sendDate", item.sendDate},
                                      {"groupId", ""},
                                      {"groupName", ""},
                                      {"groupPic", ""}}));
        }
    }

    // Fresh copies of the seeded files where the stores keep theirs.
    void restoreLiveFiles()
    {
        dropStores();
        // A rollback journal left beside a freshly copied file could be replayed by SQLite onto
        // the copy. Missing journals are ignored, since fs::remove only returns false for them.
        for (const std::string& path : {liveChat, liveMessage}) fs::remove(path + "-journal");
        fs::copy_file(seedChat, liveChat, fs::copy_options::overwrite_existing);
        fs::copy_file(seedMessage, liveMessage, fs::copy_options::overwrite_existing);
    }
};

Fixture& fixture()
{
    // Built on the first benchmark's call, so the seeding happens outside any timed region. It is
    // destroyed at exit, which removes the temporary folder.
    static Fixture instance;
    return instance;
}

void BM_poll_reply_filing(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Copying the files and opening both stores stay outside the timing, so only the filing
        // itself is measured.
        state.PauseTiming();
        f.restoreLiveFiles();
        ChatDB::sharedInstance();
        MessageDB::sharedInstance();
        state.ResumeTiming();

        // Files the whole 500-item reply into the stores already opened above.
        PollReplyOutcome outcome = PollReplyFiler::file(f.reply, std::nullopt);
        benchmark::DoNotOptimize(outcome);
    }
    Fixture::dropStores();
    // Throughput counts reply items, 500 per iteration, so it compares directly with the floor's.
    state.SetItemsProcessed(state.iterations() * kReplyItems);
}
BENCHMARK(BM_poll_reply_filing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_poll_reply_floor(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.restoreLiveFiles();
        sqlite3* chat = nullptr;
        sqlite3* message = nullptr;
        check(sqlite3_open(f.liveChat.c_str(), &chat), chat);
        check(sqlite3_open(f.liveMessage.c_str(), &message), message);
        // Setup for the floor: the same fresh files, opened on bare connections, with four
        // statements prepared untimed.
        sqlite3_stmt* chatInsert = prepareOrDie(chat,
            "INSERT INTO chat (id, sendDate, msgType, contentType, content, sendUserId, sendUserName, "
            "sendUserPic, userId, marking, groupId, groupName, groupPicUrl, isIssueGroup) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10, ?11, ?12, '')");
        // Finds the oldest conversation row for this user and sender whose msgType is the item's
        // own or one of 2, -2, 3, -3. A hit is updated; a miss gets a new row.
        sqlite3_stmt* find = prepareOrDie(message,
            "SELECT rowid, id, sendId, sendName, sendPic, unReadCount, newMessage, sendDate, userId, "
            "friendId, msgContentType, friendName, msgType FROM message "
            "WHERE userId = ?1 AND friendId = ?2 AND msgType IN (?3, 2, -2, 3, -3) ORDER BY rowid LIMIT 1");
        sqlite3_stmt* insert = prepareOrDie(message,
            "INSERT INTO message (id, sendId, sendName, sendPic, unReadCount, newMessage, sendDate, "
            "userId, friendId, msgContentType, friendName, msgType) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        sqlite3_stmt* update = prepareOrDie(message,
            "UPDATE message SET msgType = ?1, unReadCount = ?2, newMessage = ?3, sendId = ?4, "
            "sendName = ?5, sendPic = ?6, sendDate = ?7, msgContentType = ?8, friendName = ?9 WHERE rowid = ?10");
        const std::string user = kUser;
        state.ResumeTiming();

        // One transaction per file, as stated above: first all 500 chat rows, then the
        // conversation rows.
        check(sqlite3_exec(chat, "BEGIN", nullptr, nullptr, nullptr), chat);
        for (const PlainItem& item : f.plain) {
            bindText(chatInsert, 1, item.id);
            bindText(chatInsert, 2, item.sendDate);
            sqlite3_bind_int64(chatInsert, 3, item.msgType);
            sqlite3_bind_int64(chatInsert, 4, item.contentType);
            bindText(chatInsert, 5, item.content);
            bindText(chatInsert, 6, item.sendUserId);
            bindText(chatInsert, 7, item.sendUserName);
            bindText(chatInsert, 8, item.sendUserPic);
            bindText(chatInsert, 9, user);
            // The three group fields are bound as empty text; SQLITE_STATIC is enough for a
            // literal.
            for (int i = 10; i <= 12; ++i) sqlite3_bind_text(chatInsert, i, "", 0, SQLITE_STATIC);
            check(sqlite3_step(chatInsert), chat);
            sqlite3_reset(chatInsert);
        }
        check(sqlite3_exec(chat, "COMMIT", nullptr, nullptr, nullptr), chat);

        check(sqlite3_exec(message, "BEGIN", nullptr, nullptr, nullptr), message);
        for (auto it = f.plain.rbegin(); it != f.plain.rend(); ++it) {
            const PlainItem& item = *it;
            // msgType 5 and 6 items (40 of the 500) go into the chat table only and leave the
            // conversation rows alone.
            if (item.msgType == 5 || item.msgType == 6) continue;
            bindText(find, 1, user);
            bindText(find, 2, item.sendUserId);
            sqlite3_bind_int64(find, 3, item.msgType);
            if (sqlite3_step(find) == SQLITE_ROW) {
                long long rowid = sqlite3_column_int64(find, 0);
                // The unread count is read as a number and written back as text one higher. A
                // seeded '0' becomes "1".
                std::string unread = std::to_string(sqlite3_column_int64(find, 5) + 1);
                // find is reset before the update runs, which ends its read and lets it be rebound
                // for the next item.
                sqlite3_reset(find);
                // With the types this reply reaches here (1, 2 and 9), every found row is
                // rewritten.
                bool rewrites = item.msgType == 1 || item.msgType == 2 || item.msgType == 3 || item.msgType == 4 ||
                                item.msgType == 9;
                if (!rewrites) continue;
                sqlite3_bind_int64(update, 1, item.msgType);
                bindText(update, 2, unread);
                bindText(update, 3, item.content);
                bindText(update, 4, item.sendUserId);
                bindText(update, 5, item.sendUserName);
                bindText(update, 6, item.sendUserPic);
                bindText(update, 7, item.sendDate);
                sqlite3_bind_int64(update, 8, item.contentType);
                bindText(update, 9, item.sendUserName);
                sqlite3_bind_int64(update, 10, rowid);
                check(sqlite3_step(update), message);
                sqlite3_reset(update);
            } else {
                sqlite3_reset(find);
                bindText(insert, 1, item.id);
                bindText(insert, 2, item.sendUserId);
                bindText(insert, 3, item.sendUserName);
                bindText(insert, 4, item.sendUserPic);
                // A new conversation starts with one unread message.
                bindText(insert, 5, "1");
                bindText(insert, 6, item.content);
                bindText(insert, 7, item.sendDate);
                bindText(insert, 8, user);
                bindText(insert, 9, item.sendUserId);
                sqlite3_bind_int64(insert, 10, item.contentType);
                bindText(insert, 11, item.sendUserName);
                sqlite3_bind_int64(insert, 12, item.msgType);
                check(sqlite3_step(insert), message);
                sqlite3_reset(insert);
            }
        }
        check(sqlite3_exec(message, "COMMIT", nullptr, nullptr, nullptr), message);

        // Finalising and closing stay untimed, matching the filing benchmark, which does not time
        // closing its stores.
        state.PauseTiming();
        for (sqlite3_stmt* s : {chatInsert, find, insert, update}) sqlite3_finalize(s);
        sqlite3_close(chat);
        sqlite3_close(message);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReplyItems);
}
BENCHMARK(BM_poll_reply_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_conversation_list_reading(benchmark::State& state)
{
    Fixture& f = fixture();
    // The files are restored once, since reading leaves them unchanged. Each iteration then runs
    // the same query on an already open store.
    f.restoreLiveFiles();
    MessageDB& store = *MessageDB::sharedInstance();
    size_t rows = 0;
    for (auto _ : state) {
        Value list = store.queryFriendMessage();
        rows = list.count();
        benchmark::DoNotOptimize(list);
    }
    // Reports the row count of the last read, so the two list benchmarks can be checked to return
    // the same rows.
    state.counters["rows"] = static_cast<double>(rows);
    Fixture::dropStores();
}
BENCHMARK(BM_conversation_list_reading)->Unit(benchmark::kMillisecond);

void BM_conversation_list_floor(benchmark::State& state)
{
    Fixture& f = fixture();
    f.restoreLiveFiles();
    sqlite3* db = nullptr;
    check(sqlite3_open(f.liveMessage.c_str(), &db), db);
    sqlite3_stmt* list = prepareOrDie(db,
        "SELECT id, sendId, sendName, sendPic, unReadCount, newMessage, sendDate, userId, friendId, "
        "msgContentType, friendName, msgType FROM message "
        "WHERE userId = ?1 AND msgType IN (1, 2, 3, 4, -2) ORDER BY sendDate DESC");
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::vector<std::string>> out;
        bindText(list, 1, kUser);
        while (sqlite3_step(list) == SQLITE_ROW) {
            std::vector<std::string>& row = out.emplace_back();
            // Copies every column into an owned string, so the floor pays for building its result
            // the way the store does.
            for (int c = 0; c < 12; ++c)
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, c)),
                                 static_cast<size_t>(sqlite3_column_bytes(list, c)));
        }
        // The reset lets the same statement run again in the next iteration.
        sqlite3_reset(list);
        rows = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_finalize(list);
    sqlite3_close(db);
}
BENCHMARK(BM_conversation_list_floor)->Unit(benchmark::kMillisecond);

void BM_chat_history_reading(benchmark::State& state)
{
    Fixture& f = fixture();
    f.restoreLiveFiles();
    ChatDB& store = *ChatDB::sharedInstance();
    size_t rows = 0;
    for (auto _ : state) {
        Value history = store.queryFriendMessage(Value(kPartner));
        rows = history.count();
        benchmark::DoNotOptimize(history);
    }
    state.counters["rows"] = static_cast<double>(rows);
    Fixture::dropStores();
}
BENCHMARK(BM_chat_history_reading)->Unit(benchmark::kMillisecond);

void BM_chat_history_floor(benchmark::State& state)
{
    Fixture& f = fixture();
    f.restoreLiveFiles();
    sqlite3* db = nullptr;
    check(sqlite3_open(f.liveChat.c_str(), &db), db);
    // Matches messages in either direction between kUser and the partner. With the seeding above
    // it returns the 9,800 msgType 1 rows, ordered by date and then insertion.
    sqlite3_stmt* history = prepareOrDie(db,
        "SELECT id, sendDate, msgType, contentType, content, sendUserId, sendUserName, sendUserPic, "
        "userId, marking, groupId, groupName, groupPicUrl FROM chat "
        "WHERE msgType = 1 AND ((sendUserId = ?1 AND userId = ?2) OR (sendUserId = ?2 AND userId = ?1)) "
        "ORDER BY sendDate, rowid");
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::vector<std::string>> out;
        bindText(history, 1, kUser);
        bindText(history, 2, kPartner);
        while (sqlite3_step(history) == SQLITE_ROW) {
            std::vector<std::string>& row = out.emplace_back();
            for (int c = 0; c < 13; ++c)
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(history, c)),
                                 static_cast<size_t>(sqlite3_column_bytes(history, c)));
        }
        sqlite3_reset(history);
        rows = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_finalize(history);
    sqlite3_close(db);
}
BENCHMARK(BM_chat_history_floor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Keep freed heap pages in the process. On a virtual machine, giving them back after
    // each iteration and faulting them in again costs more than the reading measured here,
    // for the stores and the floor alike; STORE_BENCH_DEFAULT_MALLOC=1 keeps the defaults.
    const char* keepDefaults = std::getenv("STORE_BENCH_DEFAULT_MALLOC");
    // Only a value starting with '1' keeps glibc's defaults. These calls come before Initialize so
    // that they apply to all the benchmarks' allocations.
    if (!keepDefaults || *keepDefaults != '1') {
        // Freed memory at the heap's top is not handed back until 1 GiB of it builds up.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        // Blocks under 1 GiB come from the heap instead of separate mappings, so freeing them does
        // not unmap pages.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
