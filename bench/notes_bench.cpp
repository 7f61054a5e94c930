// And what a page of school notices with a megabyte of title and of summary each costs the run
// loop: the page shown, then each row's whole height coming back from the worker that measures
// it, the list drawn after every turn as the window draws it. The goal: no turn over 100 ms of
// the loop's processor time (printed after the table, with the longest in real time, which waits
// for the font engine while the worker holds it for a stretch of lines).
//
// What a lesson's notes cost the detail screen: a stored reply of 100 notes (a 120-character
// text, 4 pictures and 5 comments of 30 characters with 2 emoji each) is parsed, its row
// heights are written and the list reloads with the rows in view. The floor measures the same
// texts once each as whole strings (contents at 14 points, comments at 16, 240 wide). Every
// round starts with empty measuring caches. The goal: within twice the floor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/EmojiTable.h"
#include "core/LoginStore.h"
#include "core/ReplyEnvelope.h"
#include "platform/base/AppPaths.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "platform/render/Snapshot.h"
#include "public/NotesBoard.h"
#include "timetable/ClassDetailBoard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace platform;

namespace {

constexpr int kNotes = 100;
const char* const kFaces[] = {"[微笑]", "[撇嘴]", "[色色]", "[发呆]", "[得意]", "[流泪]", "[害羞]"};

// Text of `length` characters drawn from a few thousand common ideographs, varied by seed.
std::string chinese(int length, int seed)
{
    std::u32string text;
    for (int i = 0; i < length; ++i) text += static_cast<char32_t>(0x4E00 + ((seed * 131 + i * 37) % 3000));
    std::string utf8;
    for (char32_t c : text) {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    return utf8;
}

std::string storedNotesReply()
{
    Value notes = Value::array();
    for (int n = 0; n < kNotes; ++n) {
        Value pics = Value::array();
        for (int p = 0; p < 4; ++p) pics.append(Value::dict({{"url", "http://127.0.0.1:1/p" + std::to_string(p) + ".png"}}));
        Value comments = Value::array();
        for (int c = 0; c < 5; ++c) {
            int seed = n * 5 + c;
            std::string content = chinese(14, seed) + kFaces[seed % 7] + chinese(14, seed + 1) + kFaces[(seed + 3) % 7];
            comments.append(Value::dict({{"commentUserName", "同学" + std::to_string(c)}, {"content", content}}));
        }
        notes.append(Value::dict({{"id", 5000 + n},
                                  {"userId", 20 + n},
                                  {"userNickName", "同学" + std::to_string(n)},
                                  {"userPicUrl", ""},
                                  {"createDate", "20260101 08:00"},
                                  {"content", chinese(120, n)},
                                  {"voiceRecordUrl", ""},
                                  {"pics", pics},
                                  {"praiseNum", n % 9},
                                  {"commentNum", 5},
                                  {"comments", comments}}));
    }
    return JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"ERRCODE", 0}, {"ERRMSG", ""}, {"result", notes}}));
}

// The note list of the detail screen as it stands on a 320 × 568 phone.
class NotesList {
public:
    NotesList()
    {
        const std::string dir = std::filesystem::temp_directory_path() / "teacher-notes-bench";
        std::filesystem::create_directories(dir);
        AppPaths::configure(dir);
        RunLoop::main().reset(true);
        EmojiTable::shared() = EmojiTable::fromBundle();
        window_ = std::make_shared<Window>();
        board_ = make<ClassDetailBoard>();
        table_ = make<TableView>(Rect{0, 115, 320, 568 - 115 - 64});
        table_->setDataSource(board_.get());
        table_->setDelegate(board_.get());
        board_->myTableView = table_;
        window_->addSubview(table_);
    }

    std::string reply = storedNotesReply();

    void parseMeasureReload()
    {
        std::optional<ReplyEnvelope> envelope = ReplyEnvelope::parse(reply);
        Value notes = envelope ? envelope->result() : Value::array();
        board_->reloadNotes(notes);
        table_->layoutIfNeeded();
    }

private:
    std::shared_ptr<Window> window_;
    std::shared_ptr<ClassDetailBoard> board_;
    std::shared_ptr<TableView> table_;
};

NotesList& notesList()
{
    static NotesList* list = new NotesList;
    return *list;
}

void notesReplyToRows(benchmark::State& state)
{
    NotesList& list = notesList();
    for (auto _ : state) {
        state.PauseTiming();
        TextMeasurer::clearCaches();
        state.ResumeTiming();
        list.parseMeasureReload();
    }
}
BENCHMARK(notesReplyToRows)->Unit(benchmark::kMillisecond);

// The floor: each content and each comment measured once as a whole string.
void measureTextsOnce(benchmark::State& state)
{
    std::optional<ReplyEnvelope> envelope = ReplyEnvelope::parse(notesList().reply);
    Value notes = envelope->result();
    for (auto _ : state) {
        state.PauseTiming();
        TextMeasurer::clearCaches();
        state.ResumeTiming();
        double total = 0;
        for (const Value& note : notes.elements()) {
            total += TextMeasurer::textSize(note["content"].toText(), Font::system(14), {240, TextMeasurer::kNoLimit}).height;
            for (const Value& comment : note["comments"].elements())
                total += TextMeasurer::textSize(comment["commentUserName"].toText() + ":" + comment["content"].toText(),
                                                Font::system(16), {240, TextMeasurer::kNoLimit})
                             .height;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(measureTextsOnce)->Unit(benchmark::kMillisecond);

// A notice text of about `bytes`, begun by a serial so that no two are the same.
std::string noticeText(size_t bytes, int serial)
{
    static const char* const kPieces[] = {"今天的课堂笔记，请复习。", "please read unit three ", "unbrokenwordwithoutspaces"};
    std::string text = std::to_string(serial);
    const std::string piece = kPieces[serial % 3];
    while (text.size() < bytes) text += piece;
    return text;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double realSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The longest turn, in processor and in real seconds.
struct LongestTurn {
    double processor = 0, real = 0;
};
LongestTurn& longestNoticeTurn()
{
    static LongestTurn longest;
    return longest;
}
LongestTurn& longestMarkedTurn()
{
    static LongestTurn longest;
    return longest;
}

// A million characters of "a" under thirty combining marks, over and over, begun by a serial.
std::string markedLetters(size_t, int serial)
{
    std::string cluster = "a";
    for (int i = 0; i < 30; ++i) cluster += "\u0301";
    std::string text = std::to_string(serial);
    text.reserve(1000000 / 31 * cluster.size() + cluster.size());
    for (size_t i = 0; i < 1000000 / 31; ++i) text += cluster;
    return text;
}

void noticePage(benchmark::State& state, std::string (*textOf)(size_t, int), LongestTurn& longestTurn)
{
    notesList();   // the data folder and the run loop
    auto window = std::make_shared<Window>();
    auto board = make<NotesBoard>();
    auto table = make<TableView>(Rect{0, 0, 320, 568 - 114});
    table->setDataSource(board.get());
    table->setDelegate(board.get());
    board->myTableView = table;
    window->addSubview(table);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Value page = Value::array();
        for (int i = 0; i < 10; ++i) {
            Value note = Value::dict({{"id", i}, {"academySign", "教务处"}, {"createDate", "2016-03-28"}, {"visitCount", "0"}});
            note.set("title", textOf(size_t(1) << 20, ++serial));
            note.set("description", textOf(size_t(1) << 20, ++serial));
            page.append(note);
        }
        TextMeasurer::clearCaches();
        state.ResumeTiming();
        // Each turn: what the loop runs, then the window's picture.
        auto turn = [&](auto&& run) {
            const double processor = threadSeconds(), real = realSeconds();
            run();
            table->layoutIfNeeded();
            Snapshot::ofWindow(*window);
            LongestTurn& longest = longestTurn;
            longest.processor = std::max(longest.processor, threadSeconds() - processor);
            longest.real = std::max(longest.real, realSeconds() - real);
        };
        turn([&] { board->showPage(page); });
        while (board->heightsMeasuring() > 0) {
            turn([] { RunLoop::main().runPending(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}
void noticePageOfMegabytes(benchmark::State& state) { noticePage(state, noticeText, longestNoticeTurn()); }
BENCHMARK(noticePageOfMegabytes)->Iterations(2)->Unit(benchmark::kMillisecond);
// The same page of texts of letters each under thirty marks, a million characters each.
void noticePageOfMarkedLetters(benchmark::State& state) { noticePage(state, markedLetters, longestMarkedTurn()); }
BENCHMARK(noticePageOfMarkedLetters)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [what, longest] : {std::pair{"notice page of megabytes", longestNoticeTurn()},
                                        std::pair{"notice page of marked letters", longestMarkedTurn()}})
        if (longest.processor > 0)
            std::fprintf(stderr, "%s: longest run-loop turn %.1f ms (goal 100), %.1f ms in real time\n", what,
                         longest.processor * 1000, longest.real * 1000);
    benchmark::Shutdown();
    return 0;
}
