// How long drawing the busiest screens takes, into a 2-pixels-a-point picture.
//  - The main screen's look: a navigation bar (stretched background, title, back and menu
//    buttons) over a table of 12 rows, each with an avatar, a title and a subtitle, above the
//    main tab bar built from its template with the centre button, all with the application's own
//    pictures. The floor draws only the window's background into the same picture, so the ratio
//    is the cost of the views.
//  - The recorded-lesson playback (type "4", both panes on 1080p clips served by the simulator
//    on loopback, the bars shown): each picture gives both panes a new 1080p frame and draws the
//    window. The floor converts the same two frames alone with libswscale to the pixel sizes the
//    panes show them at, with the painter's own scaler flags. Goal: the screen <= 1.5x the floor;
//    two panes at 25 frames a second redraw up to 50 times a second, 20 ms a picture.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimScript.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "core/LoginStore.h"
#include "platform/base/AppPaths.h"
#include "platform/base/AppSettings.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/media/player/MovieFrame.h"
#include "platform/ui/VideoSurface.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"

using namespace platform;

namespace {

constexpr int kRows = 12;

class Rows : public ViewController, public TableViewDataSource {
public:
    static constexpr double kTabbarHeight = 50;

    void viewDidLoad() override
    {
        const Rect b = view()->bounds();
        table_ = std::make_shared<TableView>(Rect{0, 0, b.width, b.height - kTabbarHeight});
        table_->setAutoresizingMask(FlexibleSize);
        table_->setDataSource(this);
        view()->addSubview(table_);
        table_->reloadData();
        tabbar_ = make<AppTabbar_iPhone>();
        view()->addSubview(std::static_pointer_cast<View>(tabbar_));
    }
    void viewDidLayoutSubviews() override
    {
        const Rect b = view()->bounds();
        tabbar_->setFrame({0, b.height - kTabbarHeight + 1, b.width, kTabbarHeight});
        AppTabbar_iPhone::raiseLowElements(*tabbar_);
    }
    int numberOfRows(TableView&, int) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath path) override
    {
        auto cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, "row");
        cell->textLabel()->setText("三年级二班 第" + std::to_string(path.row + 1) + "节 语文课");
        cell->detailTextLabel()->setText("今天的课堂笔记：第三章的重点是阅读理解，请同学们复习。");
        cell->imageView()->setImageNamed("demo_icon1");
        return cell;
    }

private:
    std::shared_ptr<TableView> table_;
    std::shared_ptr<AppTabbar_iPhone> tabbar_;
};

struct BusyScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<BoardStack> stack;

    BusyScreen()
    {
        AppPaths::configure(std::filesystem::temp_directory_path() / "teacher-render-bench");
        RunLoop::main().reset(true);
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        auto rows = make<Rows>();
        rows->setTitle("课程表");
        stack = make<BoardStack>("bench", rows);
        stack->naviBar()->setBackgroundImage(Image::named("navi_bg")->stretchable(1, 0));
        rows->navigationItem().setLeftButton(BarButton::image("navi_back"));
        rows->navigationItem().setRightButton(BarButton::image("navi_list1"));
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        Window::layoutAll();
        RunLoop::main().runPending();
        Window::layoutAll();
        if (const char* path = std::getenv("RENDER_BENCH_PNG"))
            snapshotWindow(*window, path);   // to look at what is timed
    }
};

BusyScreen& busyScreen()
{
    static BusyScreen* screen = new BusyScreen;
    return *screen;
}

void drawBusyScreen(benchmark::State& state)
{
    BusyScreen& screen = busyScreen();
    Snapshot picture(screen.window->bounds().size());
    for (auto _ : state)
        drawViewTree(*screen.window, picture.painter());
}
BENCHMARK(drawBusyScreen)->Iterations(500)->Unit(benchmark::kMillisecond);

void drawBackgroundFloor(benchmark::State& state)
{
    BusyScreen& screen = busyScreen();
    Snapshot picture(screen.window->bounds().size());
    for (auto _ : state)
        picture.painter().fillRect(screen.window->bounds(), screen.window->backgroundColor());
}
BENCHMARK(drawBackgroundFloor)->Iterations(500)->Unit(benchmark::kMillisecond);

// ---- the recorded-lesson playback ----

constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
const char* const kTeacherClip = "files/media/teacher-1080.mp4";
const char* const kCoursewareClip = "files/media/courseware-1080.mp4";
using Clock = std::chrono::steady_clock;

// Each picture's time and its floor's, taken in turn, for the summary.
std::vector<double> playbackPictures;
std::vector<double> playbackFloors;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> times)
{
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One second of 1080p each, made once with the ffmpeg tool: the panes only need to open them
// to set up their frame views at that size; the frames drawn are made below.
bool makeClip(const std::filesystem::path& path, const std::string& source)
{
    if (std::filesystem::exists(path)) return true;
    std::filesystem::create_directories(path.parent_path());
    const std::string part = path.string() + ".part.mp4";
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i \"" + source +
                                "=s=1920x1080:r=25:d=1\" -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                                "-movflags +faststart \"" + part + "\" && mv \"" + part + "\" \"" + path.string() + "\"";
    return std::system(command.c_str()) == 0;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
        std::fclose(file);
    }
    return bytes;
}

// A 1080p picture as the decoder hands it over (planar YUV 4:2:0); the seed moves its gradient,
// so that no two are alike.
std::shared_ptr<VideoFrame> makeFrame(int seed)
{
    std::shared_ptr<AVFrame> picture(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    if (!picture) return nullptr;
    picture->width = kFrameWidth;
    picture->height = kFrameHeight;
    picture->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return nullptr;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        for (int y = 0; y < kFrameHeight >> shift; ++y) {
            uint8_t* row = picture->data[plane] + static_cast<ptrdiff_t>(y) * picture->linesize[plane];
            for (int x = 0; x < kFrameWidth >> shift; ++x)
                row[x] = static_cast<uint8_t>(plane == 0 ? 16 + (x + y + seed * 7) % 220
                                                         : 64 + (x * plane + y + seed * 13) % 128);
        }
    }
    auto frame = std::make_shared<VideoFrame>();
    frame->width = kFrameWidth;
    frame->height = kFrameHeight;
    frame->format = VideoFrameFormat::YUV;
    frame->picture = std::move(picture);
    frame->duration = 0.04;
    return frame;
}

struct PlaybackScreen {
    std::unique_ptr<schoolsim::SchoolSim> sim;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<RoPlaybackCourseViewController> screen;
    // Two for each pane, given in turn.
    std::shared_ptr<VideoFrame> frames[2][2];
    bool ready = false;

    PlaybackScreen()
    {
        const auto folder = std::filesystem::temp_directory_path() / "teacher-render-bench";
        AppPaths::configure(folder);
        if (!RunLoop::main().usesTestClock()) RunLoop::main().reset(true);
        const auto clips = folder / "clips";
        if (!makeClip(clips / "teacher-1080.mp4", "testsrc2") || !makeClip(clips / "courseware-1080.mp4", "smptehdbars")) {
            std::fprintf(stderr, "the ffmpeg tool is needed to make the 1080p clips\n");
            return;
        }
        sim = std::make_unique<schoolsim::SchoolSim>();
        if (!sim->start()) return;
        const std::string base = sim->baseUrl();
        AppSettings::setPlatformHost(base);
        for (auto [path, file] :
             {std::pair{kTeacherClip, "teacher-1080.mp4"}, std::pair{kCoursewareClip, "courseware-1080.mp4"}}) {
            auto clip = schoolsim::SimReply::text(fileBytes(clips / file), "video/mp4");
            sim->http().script(path, schoolsim::SimScript::replyWith(std::move(clip)).always());
        }
        const Value result = Value::dict({{"id", Value("res-801")},
                                          {"teacher_url", Value(base + kTeacherClip)},
                                          {"courseware_url", Value(base + kCoursewareClip)}});
        sim->http().script("app/playback/get_playback_urls.action",
                           schoolsim::SimScript::replyWith(schoolsim::SimReply::json(
                               JsonCodec::serialize(Value::dict({{"STATUS", Value("0")}, {"result", result}})))));
        LoginStore::replaceOwnRecord(Value::dict({{"id", Value(7)}, {"sessionId", Value("s1")}}));
        LoginStore::setSchool(Value::dict({{"schoolServiceURL", Value(base)}}));

        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        root = make<ViewController>();
        window->setRootViewController(root);
        Window::layoutAll();
        screen = make<RoPlaybackCourseViewController>();
        screen->setCourse_id("rec-1");
        screen->setSchoolServerAddress(base);
        screen->setVeServerAddress(base);
        screen->setVideoType("4");
        screen->setDic(Value::dict({{"courseId", Value(301)}, {"courseSchedId", Value(9)}}));
        root->present(screen, false);
        RunLoop::main().advance(seconds(ViewController::kPresentDuration));
        // Both panes opened with their frame views at 1080p, and the thumbnail strip placed.
        auto opened = [](PlaybackPane* pane) { return pane && !pane->engine().opening() && pane->surface(); };
        if (!RunLoop::main().pumpUntil([&] {
                return opened(screen->courseVideoController()) && opened(screen->coursewareController()) &&
                       screen->scrollView();
            })) {
            std::fprintf(stderr, "the playback screen did not open both clips\n");
            return;
        }
        // The thumbnails' pictures in place, as a user sees them (the strip draws without them too).
        RunLoop::main().pumpUntil(
            [&] {
                for (const auto& button : screen->scrollBtnArray())
                    if (!button->currentBackgroundImage()) return false;
                return true;
            },
            std::chrono::milliseconds(10000));
        // The frames drawn are the benchmark's own, not the clips'.
        screen->courseVideoController()->pause();
        screen->coursewareController()->pause();
        for (int pane = 0; pane < 2; ++pane)
            for (int turn = 0; turn < 2; ++turn)
                if (!(frames[pane][turn] = makeFrame(pane * 2 + turn))) return;
        Window::layoutAll();
        ready = true;
        if (const char* path = std::getenv("RENDER_BENCH_PLAYBACK_PNG")) {
            giveFrames(0);
            snapshotWindow(*window, path);   // to look at what is timed
        }
    }

    void giveFrames(int64_t turn)
    {
        screen->courseVideoController()->drawVideoFrame(frames[0][turn % 2]);
        screen->coursewareController()->drawVideoFrame(frames[1][turn % 2]);
    }

    // The device pixels each pane shows its picture at.
    Size pixelSize(PlaybackPane* pane) const
    {
        const Rect shown = pane->surface()->pictureRect();
        return {std::round(shown.width * Snapshot::kPixelsPerPoint), std::round(shown.height * Snapshot::kPixelsPerPoint)};
    }
};

PlaybackScreen& playbackScreen()
{
    static PlaybackScreen* screen = new PlaybackScreen;
    return *screen;
}

// The same two frames converted alone, to the same pixel sizes, into 32-bit pixels.
class FloorConversion {
public:
    explicit FloorConversion(PlaybackScreen& screen) : screen_(screen)
    {
        PlaybackPane* panes[2] = {screen.screen->courseVideoController(), screen.screen->coursewareController()};
        for (int pane = 0; pane < 2; ++pane) {
            Target& t = targets_[pane];
            const Size size = screen.pixelSize(panes[pane]);
            t.width = static_cast<int>(size.width);
            t.height = static_cast<int>(size.height);
            t.stride = (t.width * 4 + 63) / 64 * 64;
            const size_t bytes = static_cast<size_t>(t.stride) * (static_cast<size_t>(t.height) + 1);
            t.pixels = static_cast<uint8_t*>(av_mallocz(bytes));
            // The painter's flags: bilinear, into native-endian 32-bit words.
            t.scaler = sws_getContext(kFrameWidth, kFrameHeight, AV_PIX_FMT_YUV420P, t.width, t.height,
                                      AV_PIX_FMT_0RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        }
    }
    ~FloorConversion()
    {
        for (Target& t : targets_) {
            sws_freeContext(t.scaler);
            av_freep(&t.pixels);
        }
    }
    FloorConversion(const FloorConversion&) = delete;
    FloorConversion& operator=(const FloorConversion&) = delete;

    void convert(int64_t turn)
    {
        for (int pane = 0; pane < 2; ++pane) {
            const VideoFrame& frame = *screen_.frames[pane][turn % 2];
            const uint8_t* in[4] = {frame.plane(0), frame.plane(1), frame.plane(2), nullptr};
            const int inStrides[4] = {frame.lineSize(0), frame.lineSize(1), frame.lineSize(2), 0};
            uint8_t* out[4] = {targets_[pane].pixels, nullptr, nullptr, nullptr};
            const int outStrides[4] = {targets_[pane].stride, 0, 0, 0};
            sws_scale(targets_[pane].scaler, in, inStrides, 0, kFrameHeight, out, outStrides);
        }
    }

private:
    struct Target {
        SwsContext* scaler = nullptr;
        uint8_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
    };
    PlaybackScreen& screen_;
    Target targets_[2];
};

// A picture of the screen, then the floor on the same frames, in turn: the machine's load
// weighs on both alike. The row's time is the picture's alone.
void drawPlaybackScreen(benchmark::State& state)
{
    PlaybackScreen& screen = playbackScreen();
    if (!screen.ready) return state.SkipWithError("the playback screen is not set up");
    Snapshot picture(screen.window->bounds().size());
    FloorConversion floor(screen);
    int64_t turn = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        screen.giveFrames(turn);
        drawViewTree(*screen.window, picture.painter());
        playbackPictures.push_back(secondsSince(start));
        state.SetIterationTime(playbackPictures.back());
        start = Clock::now();
        floor.convert(turn);
        playbackFloors.push_back(secondsSince(start));
        ++turn;
    }
    state.counters["picture_ms"] = median(playbackPictures) * 1000;
    state.counters["floor_ms"] = median(playbackFloors) * 1000;
}
BENCHMARK(drawPlaybackScreen)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void printPlaybackSummary()
{
    const double picture = median(playbackPictures), floor = median(playbackFloors);
    if (picture == 0 || floor == 0) return;
    const double ratio = picture / floor;
    std::printf("playback screen: %.2f ms a picture (median; 50 a second need <= 20 ms), floor %.2f ms, "
                "ratio %.2f (goal <= 1.5) %s\n",
                picture * 1000, floor * 1000, ratio, ratio <= 1.5 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printPlaybackSummary();
    return 0;
}
