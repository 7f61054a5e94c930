// The recorded-lesson player's two panes against the ffmpeg tool on two 60 s 1080p25 H.264 +
// AAC clips (made once, with a 1080p sync clip, in $TMPDIR/player_bench). Each side is a whole
// process timed with wait4 (wall time, peak RSS, CPU time), ours and ffmpeg's alternating, 5 runs
// each; medians and ratios. The machine may be shared: the CPU times and the load average beside
// each row tell a busy spell from slower code.
//  - decode: both panes' decode path unpaced, one decode queue per pane, frames dropped once
//    filed (a null surface and a null device), against two `ffmpeg -benchmark -threads N -i X
//    -f null -` side by side; N = 1, then FFmpeg's automatic count (ours alike); then RGB frames
//    (ours converts on the decode queue) against `-pix_fmt rgb24 -filter_threads 1`.
//    Goal: ours <= 1.05x the reference's wall time in each row.
//  - memory: against one ffmpeg decoding both clips; ours unpaced, playing in real time from
//    local files, and playing both clips in real time over loopback HTTP (served by the
//    simulator in this process) with full 4 s network buffers.
//    Goal: ours <= the reference + 81 MB (per pane 12 queued frames and the surface's one).
//  - A/V in real time: both panes play the sync clip for 60 s, the null device pulled at the
//    real rate; flash-to-tone offsets of the pane with sound. Goal: p95 <= 0.1 s + one frame
//    + one device pull.
//  - TS open: a 60 s 720p25 MPEG-TS with B-frames over loopback HTTP (served in this process),
//    each request answered 0, 100 and 400 ms late: the requests made and the time taken from the
//    open to the first decoded picture (medians). Goal: the open's few requests (at most 4).
//    `player_bench --ts-open` runs that row alone.
//  - restarted TS seek: that TS twice over, end to end (its clock restarts at 60 s), over loopback
//    HTTP answered 400 ms late: 4 s after the open's first picture (the look beside playback under
//    way), a seek to 90 s; the seconds until the first picture of the seek and where it lies, and
//    the seconds the look took (medians). The same for an hour's lesson of three parts (25 + 20 +
//    15 min, a small picture a second), a seek to 2,900 s. Goal: the look's result within 10 s,
//    the seek's picture at its target. Run with the TS open row.
//  - changing playlist: that TS as the one segment of an HLS lesson whose playlist (160 bytes) is
//    answered differently when asked again: the same, 1.5 million segments (43.5 MB), or those
//    gzip-coded (87 MB decoded); opened to its first picture in a process of its own: the time,
//    the peak, the requests for the playlist and the duration read. Goal: one request, the first
//    answer's duration (60 s) and the unchanging playlist's peak. `player_bench --playlist-once`
//    runs that row alone.
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/player/PlayerEngine.h"

#include "SimHttpServer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr int kRuns = 5;
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kPullFrames = 256;
constexpr double kFrame = 1.0 / 25;
constexpr double kPlaySeconds = 60;
// Long enough for both network buffers to fill and stay full for a while.
constexpr double kHttpPlaySeconds = 20;
constexpr double kPaneBoundMb = 81;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double median(const std::vector<double>& v) { return percentile(v, 0.5); }

// ---- whole processes ----

struct Measure {
    double wall = 0;
    double cpu = 0;   // user + system of every process
    double peakMb = 0;
};

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// The machine is shared: the 1-minute load average says how busy it was around a measurement.
double loadAverage()
{
    double load = NAN;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = NAN;
        std::fclose(file);
    }
    return load;
}

// Its standard output goes to the file (none: nowhere), its errors nowhere.
pid_t spawn(const std::vector<std::string>& args, const std::string& output)
{
    std::fflush(stdout);   // else the child's copy of what is buffered is written again
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!std::freopen(output.empty() ? "/dev/null" : output.c_str(), "w", stdout) ||
        !std::freopen("/dev/null", "w", stderr))
        _exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Starts the commands side by side; the wall time until the last ends, the largest peak RSS.
Measure run(const std::vector<std::vector<std::string>>& commands, const std::string& output = {})
{
    const Clock::time_point start = Clock::now();
    std::vector<pid_t> pids;
    for (const auto& command : commands) pids.push_back(spawn(command, output));
    Measure measure;
    for (pid_t pid : pids) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "a measured process failed (%s)\n", commands.front().front().c_str());
        measure.peakMb = std::max(measure.peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
        measure.cpu += secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    }
    measure.wall = secondsSince(start);
    return measure;
}

struct Row {
    std::string name;
    std::vector<double> ours, theirs, oursMb, theirsMb, oursCpu, theirsCpu, load;
};

// Ours and the reference alternate, each going first in every other round, so a busy spell of
// the machine, or one that grows or fades through the row, hits both alike.
Row compare(const std::string& name, const std::vector<std::vector<std::string>>& ours,
            const std::vector<std::vector<std::string>>& theirs)
{
    Row row{name, {}, {}, {}, {}, {}, {}, {}};
    for (int round = 0; round < kRuns; ++round) {
        row.load.push_back(loadAverage());
        Measure a, b;
        if (round % 2 == 0) {
            a = run(ours);
            b = run(theirs);
        } else {
            b = run(theirs);
            a = run(ours);
        }
        row.ours.push_back(a.wall);
        row.oursMb.push_back(a.peakMb);
        row.theirs.push_back(b.wall);
        row.theirsMb.push_back(b.peakMb);
        row.oursCpu.push_back(a.cpu);
        row.theirsCpu.push_back(b.cpu);
    }
    return row;
}

// ---- the clips ----

bool makeClips(const std::string& ffmpeg, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::string h264 = "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -bf 0 -c:a aac -b:a 128k "
                             "-movflags +faststart";
    const std::string quiet = ffmpeg + " -hide_banner -loglevel error -nostdin -y ";
    struct Clip {
        std::string name, video, audio;
    };
    const std::string duration = std::to_string(static_cast<int>(kPlaySeconds));
    const std::string flash = "color=c=black:s=1920x1080:r=25:d=" + duration +
                              ",drawbox=c=white:t=fill:enable='lt(mod(t\\,1)\\,0.04)'";
    const std::string beep = "if(lt(mod(t\\,1)\\,0.04)\\,0.5*sin(2*PI*1000*t)\\,0)";
    const std::vector<Clip> clips{
        {"a.mp4", "testsrc2=s=1920x1080:r=25:d=" + duration, "sine=f=440:r=48000:d=" + duration},
        {"b.mp4", "testsrc2=s=1920x1080:r=25:d=" + duration + ",hue=h=90", "sine=f=660:r=48000:d=" + duration},
        {"sync.mp4", flash, "aevalsrc=exprs='" + beep + "':s=48000:d=" + duration},
    };
    const std::filesystem::path ts = folder / "open.ts";
    if (!std::filesystem::exists(ts)) {
        std::printf("making %s ...\n", ts.c_str());
        std::fflush(stdout);
        const std::string command = quiet + "-f lavfi -i testsrc2=s=1280x720:r=25:d=" + duration +
                                    " -f lavfi -i sine=f=440:r=48000:d=" + duration +
                                    " -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k "
                                    "-f mpegts \"" + ts.string() + ".part\" && mv \"" + ts.string() + ".part\" \"" +
                                    ts.string() + "\"";
        if (std::system(command.c_str()) != 0) return false;
    }
    const std::filesystem::path restarted = folder / "restart.ts";
    if (!std::filesystem::exists(restarted)) {
        const std::string command = "cat \"" + ts.string() + "\" \"" + ts.string() + "\" > \"" + restarted.string() +
                                    ".part\" && mv \"" + restarted.string() + ".part\" \"" + restarted.string() + "\"";
        if (std::system(command.c_str()) != 0) return false;
    }
    // An hour's lesson of three recordings (25 + 20 + 15 min), each clock starting again: a small
    // still picture a second and thin sound.
    const std::filesystem::path hour = folder / "hour.ts";
    if (!std::filesystem::exists(hour)) {
        std::printf("making %s ...\n", hour.c_str());
        std::fflush(stdout);
        std::string parts;
        for (const char* part : {"1500:96x54:440", "1200:112x64:550", "900:128x72:660"}) {
            const std::string entry = part;
            const std::string seconds = entry.substr(0, entry.find(':'));
            const std::string size = entry.substr(seconds.size() + 1, entry.rfind(':') - seconds.size() - 1);
            const std::string tone = entry.substr(entry.rfind(':') + 1);
            const std::string piece = hour.string() + "." + seconds + ".ts";
            const std::string command = quiet + "-f lavfi -i color=c=gray:s=" + size + ":r=1:d=" + seconds +
                                        " -f lavfi -i sine=f=" + tone + ":r=8000:d=" + seconds +
                                        " -ac 1 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 1 -bf 0 -qp 30 "
                                        "-c:a aac -b:a 8k -pes_payload_size 256 -f mpegts \"" + piece + "\"";
            if (std::system(command.c_str()) != 0) return false;
            parts += " \"" + piece + "\"";
        }
        const std::string command = "cat" + parts + " > \"" + hour.string() + ".part\" && mv \"" + hour.string() +
                                    ".part\" \"" + hour.string() + "\" && rm" + parts;
        if (std::system(command.c_str()) != 0) return false;
    }
    for (const Clip& clip : clips) {
        const std::filesystem::path path = folder / clip.name;
        if (std::filesystem::exists(path)) continue;
        std::printf("making %s ...\n", path.c_str());
        std::fflush(stdout);
        const std::string command = quiet + "-f lavfi -i \"" + clip.video + "\" -f lavfi -i \"" + clip.audio +
                                    "\" -ac 2 " + h264 + " \"" + path.string() + ".part.mp4\" && mv \"" +
                                    path.string() + ".part.mp4\" \"" + path.string() + "\"";
        if (std::system(command.c_str()) != 0) return false;
    }
    return true;
}

// ---- the workers (child processes of this program) ----

// Both panes' decode path without pacing: each clip on a decode queue of its own, as in the app.
int decodeWorker(int threads, bool rgb, const std::vector<std::string>& clips)
{
    std::vector<std::unique_ptr<SerialQueue>> queues;
    std::vector<std::future<bool>> done;
    for (const std::string& clip : clips) {
        auto finished = std::make_shared<std::promise<bool>>();
        done.push_back(finished->get_future());
        queues.push_back(std::make_unique<SerialQueue>());
        queues.back()->async([clip, threads, rgb, finished] {
            MediaDecoder decoder;
            decoder.setAudioFormat(kRate, kChannels);
            decoder.setCodecThreads(threads);
            if (!decoder.openFile(clip)) return finished->set_value(false);
            decoder.setupVideoFrameFormat(rgb ? VideoFrameFormat::RGB : VideoFrameFormat::YUV);
            // The null surface and the null device take each batch as it is filed.
            while (!decoder.isEOF() && !decoder.decodeFrames(0.1).empty()) {
            }
            finished->set_value(true);
        });
    }
    bool ok = true;
    for (auto& future : done) ok = future.get() && ok;
    return ok ? 0 : 1;
}

// Notes when the pictures turn from dark to bright (the flashes), on the main loop.
struct FlashHost : PlayerEngineHost {
    Clock::time_point start;
    std::vector<double> flashes;
    bool bright = false;
    void drawVideoFrame(const std::shared_ptr<VideoFrame>& frame) override
    {
        if (!frame->picture || frame->format != VideoFrameFormat::YUV) return;
        const uint8_t luma = frame->plane(0)[static_cast<ptrdiff_t>(frame->height / 2) * frame->lineSize(0) +
                                             frame->width / 2];
        const bool now = luma > 128;
        if (now && !bright) flashes.push_back(secondsSince(start));
        bright = now;
    }
    void drawArtwork(const ArtworkFrame&) override {}
    void setSpinning(bool) override {}
    bool isSpinning() const override { return false; }
    void reportPosition(double, double) override {}
    void decoderReady() override {}
    void decoderFailed() override {}
    void outOfMemory() override {}
};

// Pulls the device at the real rate on a thread of its own and notes where each tone begins.
class TonePuller {
public:
    TonePuller(std::shared_ptr<NullAudioDevice> device, Clock::time_point start)
        : device_(std::move(device)), start_(start), thread_([this] { loop(); })
    {
    }
    ~TonePuller()
    {
        running_ = false;
        thread_.join();
    }
    std::vector<double> tones()
    {
        std::lock_guard lock(mutex_);
        return tones_;
    }

private:
    void loop()
    {
        Clock::time_point next = Clock::now();
        uint64_t quiet = kRate;
        while (running_) {
            const double pulledAt = secondsSince(start_);
            const std::vector<float> block = device_->pull(kPullFrames);
            for (int i = 0; i < kPullFrames; ++i) {
                const bool loud = std::fabs(block[static_cast<size_t>(i) * kChannels]) > 0.05f;
                if (loud && quiet > kRate / 4) {
                    std::lock_guard lock(mutex_);
                    tones_.push_back(pulledAt + static_cast<double>(i) / kRate);
                }
                quiet = loud ? 0 : quiet + 1;
            }
            next += std::chrono::microseconds(static_cast<int64_t>(kPullFrames) * 1000000 / kRate);
            std::this_thread::sleep_until(next);
        }
    }

    std::shared_ptr<NullAudioDevice> device_;
    Clock::time_point start_;
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::vector<double> tones_;
    std::thread thread_;
};

// Both panes play in real time for a while, the teacher's with sound, the device pulled at the
// real rate: the teacher's flashes and tones, and the most each pane had buffered.
struct Played {
    std::vector<double> flashes, tones;
    double mostBuffered[2] = {0, 0};
};

bool playPanes(const std::string& teacherPath, const std::string& coursewarePath, double secs, Played* played)
{
    RunLoop::main().reset(false);
    auto device = std::make_shared<NullAudioDevice>(kRate, kChannels);
    AudioMixer::shared().setDevice(device);
    const PlayerParameterKeys keys{"Min", "Max", "NoDeinterlace"};
    PlayerEngine::PositionHistory history;
    auto host = std::make_shared<FlashHost>();
    auto quietHost = std::make_shared<FlashHost>();
    auto teacher = PlayerEngine::create(teacherPath, Value(), true, keys, &history);
    auto courseware = PlayerEngine::create(coursewarePath, Value(), false, keys, &history);
    teacher->setHost(host);
    courseware->setHost(quietHost);
    if (!RunLoop::main().pumpUntil([&] { return !teacher->opening() && !courseware->opening(); }) ||
        !teacher->hasDecoder() || !courseware->hasDecoder())
        return false;
    // As the panes do once their surfaces are set up.
    teacher->setupVideoFrameFormat(true);
    courseware->setupVideoFrameFormat(true);
    host->start = quietHost->start = Clock::now();
    {
        TonePuller puller(device, host->start);
        teacher->viewDidAppear();
        courseware->viewDidAppear();
        auto watch = Timer::schedule(seconds(0.1), true, nullptr, [&](Timer&) {
            played->mostBuffered[0] = std::max(played->mostBuffered[0], teacher->bufferedDuration());
            played->mostBuffered[1] = std::max(played->mostBuffered[1], courseware->bufferedDuration());
        });
        auto stop = Timer::schedule(seconds(secs), false, nullptr, [](Timer&) { RunLoop::main().stop(); });
        RunLoop::main().run();
        watch->invalidate();
        teacher->viewWillDisappear();
        courseware->viewWillDisappear();
        played->tones = puller.tones();
    }
    played->flashes = host->flashes;
    return true;
}

// Both panes play the sync clip in real time; prints the offsets of each tone from the flash
// nearest to it, one a line.
int playWorker(const std::string& clip)
{
    Played played;
    if (!playPanes(clip, clip, kPlaySeconds, &played)) return 1;
    for (double tone : played.tones) {
        double nearest = INFINITY;
        for (double flash : played.flashes)
            if (std::fabs(tone - flash) < std::fabs(nearest)) nearest = tone - flash;
        if (std::isfinite(nearest)) std::printf("%.6f\n", nearest);
    }
    std::printf("flashes %zu tones %zu\n", played.flashes.size(), played.tones.size());
    return 0;
}

// Both clips played over the network; prints the most each pane had buffered, in seconds.
int playHttpWorker(const std::string& teacherUrl, const std::string& coursewareUrl)
{
    Played played;
    if (!playPanes(teacherUrl, coursewareUrl, kHttpPlaySeconds, &played)) return 1;
    std::printf("%.3f %.3f\n", played.mostBuffered[0], played.mostBuffered[1]);
    return 0;
}

// The process's own peak (its resident set since its program started, so not what a parent that
// forked it held), in MB.
double ownPeakMb()
{
    double peakKb = NAN;
    if (std::FILE* file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, "VmHWM: %lf", &peakKb) == 1) break;
        std::fclose(file);
    }
    return peakKb / 1024;
}

// An HLS lesson opened to its first picture: the seconds taken, its duration, whether a picture
// came and the process's peak.
int hlsOpenWorker(const std::string& url)
{
    const Clock::time_point start = Clock::now();
    MediaDecoder decoder;
    decoder.setAudioFormat(kRate, kChannels);
    bool shown = false;
    if (decoder.openFile(url))
        for (int batch = 0; batch < 100 && !shown && !decoder.isEOF(); ++batch)
            for (const auto& frame : decoder.decodeFrames(0.04)) shown = shown || frame->type == MovieFrameType::Video;
    std::printf("%.3f %.0f %d %.1f\n", secondsSince(start), decoder.duration(), shown ? 1 : 0, ownPeakMb());
    return 0;
}

// ---- the report ----

void printRow(const Row& row)
{
    const double ours = median(row.ours), theirs = median(row.theirs);
    // Each round's own ratio: how far the machine's load moved the two sides apart.
    std::vector<double> rounds;
    for (size_t i = 0; i < row.ours.size(); ++i) rounds.push_back(row.ours[i] / row.theirs[i]);
    std::printf("%-34s ours %7.3f s  ffmpeg %7.3f s  ratio %.3f (goal <= 1.05; rounds %.2f-%.2f)  "
                "peak %6.1f / %6.1f MB  cpu %6.1f / %6.1f s  load %.1f\n",
                row.name.c_str(), ours, theirs, ours / theirs, percentile(rounds, 0), percentile(rounds, 1),
                median(row.oursMb), median(row.theirsMb), median(row.oursCpu), median(row.theirsCpu),
                median(row.load));
    std::fflush(stdout);
}

std::vector<double> playOffsets(const std::string& self, const std::string& clip, double& peakMb)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "player_bench_offsets.txt";
    const Measure measure = run({{self, "--play", clip}}, out.string());
    peakMb = measure.peakMb;
    std::vector<double> offsets;
    if (std::FILE* file = std::fopen(out.c_str(), "r")) {
        double value = 0;
        while (std::fscanf(file, "%lf", &value) == 1) offsets.push_back(value);
        std::fclose(file);
    }
    std::filesystem::remove(out);
    return offsets;
}

// Both clips over loopback HTTP, served from this process so that the server's memory is not
// the player's.
void printHttpMemory(const std::string& self, const std::filesystem::path& folder, double goalMb)
{
    const std::filesystem::path empty = folder / "no-data";
    std::filesystem::create_directories(empty);
    schoolsim::SimHttpServer server(empty.string(), folder.string(), nullptr);
    if (!server.start("127.0.0.1", 0)) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return;
    }
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "player_bench_http.txt";
    const double load = loadAverage();
    const Measure measure =
        run({{self, "--play-http", server.baseUrl() + "files/a.mp4", server.baseUrl() + "files/b.mp4"}}, out.string());
    server.stop();
    double teacher = NAN, courseware = NAN;
    if (std::FILE* file = std::fopen(out.c_str(), "r")) {
        if (std::fscanf(file, "%lf %lf", &teacher, &courseware) != 2) teacher = courseware = NAN;
        std::fclose(file);
    }
    std::filesystem::remove(out);
    std::printf("memory over loopback HTTP, both panes %.0f s in real time: %.1f MB (goal <= %.1f MB; most "
                "buffered %.2f s and %.2f s of 4 s; load %.1f)\n",
                kHttpPlaySeconds, measure.peakMb, goalMb, teacher, courseware, load);
}

// The TS clip opened from a loopback server that answers each request that late, to its first
// decoded picture: the requests it made and the seconds it took, medians of a few opens.
void printTsOpen(const std::filesystem::path& folder)
{
    constexpr int kOpens = 3;
    const std::filesystem::path empty = folder / "no-data";
    std::filesystem::create_directories(empty);
    for (int delay : {0, 100, 400}) {
        std::vector<double> requests, seconds;
        for (int round = 0; round < kOpens; ++round) {
            schoolsim::SimHttpServer server(empty.string(), folder.string(), nullptr);
            if (!server.start("127.0.0.1", 0)) {
                std::fprintf(stderr, "the loopback server did not start\n");
                return;
            }
            server.script("files/open.ts", schoolsim::SimScript::fixture().after(std::chrono::milliseconds(delay)).always());
            const Clock::time_point start = Clock::now();
            {
                MediaDecoder decoder;
                decoder.setAudioFormat(kRate, kChannels);
                bool shown = false;
                if (decoder.openFile(server.baseUrl() + "files/open.ts"))
                    for (int batch = 0; batch < 100 && !shown && !decoder.isEOF(); ++batch)
                        for (const auto& frame : decoder.decodeFrames(0.04)) shown = shown || frame->type == MovieFrameType::Video;
                seconds.push_back(secondsSince(start));
                requests.push_back(static_cast<double>(server.requestsTo("files/open.ts").size()));
                if (!shown) std::fprintf(stderr, "no picture at %d ms\n", delay);
            }
            server.stop();
        }
        std::printf("TS open over loopback HTTP answered %3d ms late: %.0f requests, %.2f s to the first picture "
                    "(goal <= 4 requests)\n",
                    delay, median(requests), median(seconds));
    }
}

// The TS as an HLS lesson whose playlist a loopback server answers otherwise when asked again
// (served from this process, so that the server's memory is not the player's).
void printChangingPlaylist(const std::string& self, const std::filesystem::path& folder)
{
    const std::string first = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:60\n#EXT-X-MEDIA-SEQUENCE:0\n"
                              "#EXTINF:60.000000,\nopen.ts\n#EXT-X-ENDLIST\n";
    const std::string line = "#EXTINF:2.000000,\nopen-0.ts\n";
    std::string big = first.substr(0, first.find("#EXTINF"));
    big.reserve(big.size() + 3000000 * line.size() + 16);
    for (int i = 0; i < 1500000; ++i) big += line;
    std::string bigger = big;
    for (int i = 0; i < 1500000; ++i) bigger += line;
    big += "#EXT-X-ENDLIST\n";
    bigger += "#EXT-X-ENDLIST\n";
    const std::filesystem::path plain = folder / "changing.m3u8";
    if (std::FILE* file = std::fopen(plain.c_str(), "w")) {
        std::fwrite(bigger.data(), 1, bigger.size(), file);
        std::fclose(file);
    }
    bigger.clear();
    std::string coded;
    const std::string gzip = "gzip -9 -c '" + plain.string() + "'";
    if (std::FILE* pipe = popen(gzip.c_str(), "r")) {
        char chunk[1 << 16];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) coded.append(chunk, got);
        pclose(pipe);
    }
    std::filesystem::remove(plain);
    const std::filesystem::path empty = folder / "no-data";
    std::filesystem::create_directories(empty);
    auto playlist = [](std::string body) {
        return schoolsim::SimReply::text(std::move(body), "application/vnd.apple.mpegurl");
    };
    schoolsim::SimReply codedReply = playlist(coded);
    codedReply.headers = {{"Content-Encoding", "gzip"}};
    const std::vector<std::pair<std::string, schoolsim::SimReply>> laters = {
        {"the same", playlist(first)},
        {"43.5 MB of 1.5 M segments", playlist(big)},
        {"gzip-coded in " + std::to_string(coded.size() >> 10) + " KB (87 MB)", codedReply}};
    for (const auto& [name, later] : laters) {
        schoolsim::SimHttpServer server(empty.string(), folder.string(), nullptr);
        if (!server.start("127.0.0.1", 0)) {
            std::fprintf(stderr, "the loopback server did not start\n");
            return;
        }
        server.script("files/lesson.m3u8", schoolsim::SimScript::replyWith(playlist(first)));
        server.script("files/lesson.m3u8", schoolsim::SimScript::replyWith(later).always());
        const std::filesystem::path out = std::filesystem::temp_directory_path() / "player_bench_hls.txt";
        run({{self, "--hls-open", server.baseUrl() + "files/lesson.m3u8"}}, out.string());
        const size_t requests = server.requestsTo("files/lesson.m3u8").size();
        server.stop();
        double seconds = NAN, duration = NAN, peakMb = NAN;
        int shown = 0;
        if (std::FILE* file = std::fopen(out.c_str(), "r")) {
            if (std::fscanf(file, "%lf %lf %d %lf", &seconds, &duration, &shown, &peakMb) != 4) seconds = duration = NAN;
            std::fclose(file);
        }
        std::filesystem::remove(out);
        std::printf("HLS open, its playlist answered again %s: %.2f s to the first picture%s, peak %.1f MB, "
                    "%zu request(s) for it, duration %.0f s (goal: 1 request, 60 s)\n",
                    name.c_str(), seconds, shown ? "" : " (none came)", peakMb, requests, duration);
    }
}

// A restarted TS from a loopback server answering 400 ms late: opened to its first picture, its
// look begun, and 4 s later a seek to the target: the seconds to the seek's first picture and its
// time, and the seconds from the look's start to its result.
void printRestartedSeek(const std::filesystem::path& folder, const std::string& name, double target,
                        const char* what)
{
    constexpr int kSeeks = 3;
    const std::filesystem::path empty = folder / "no-data";
    std::filesystem::create_directories(empty);
    std::vector<double> seconds, landed, looks, inARow, rounds;
    const double load = loadAverage();
    for (int round = 0; round < kSeeks; ++round) {
        schoolsim::SimHttpServer server(empty.string(), folder.string(), nullptr);
        if (!server.start("127.0.0.1", 0)) {
            std::fprintf(stderr, "the loopback server did not start\n");
            return;
        }
        server.script("files/" + name, schoolsim::SimScript::fixture().after(std::chrono::milliseconds(400)).always());
        {
            MediaDecoder decoder;
            decoder.setAudioFormat(kRate, kChannels);
            auto firstPicture = [&]() -> double {
                for (int batch = 0; batch < 200 && !decoder.isEOF(); ++batch)
                    for (const auto& frame : decoder.decodeFrames(0.04))
                        if (frame->type == MovieFrameType::Video) return frame->position;
                return NAN;
            };
            if (!decoder.openFile(server.baseUrl() + "files/" + name) || std::isnan(firstPicture())) {
                std::fprintf(stderr, "%s did not open\n", name.c_str());
                continue;
            }
            decoder.lookBeside();
            const Clock::time_point begun = Clock::now();
            double look = NAN;
            const auto noteLook = [&] {
                if (std::isnan(look) && decoder.lookSettled()) look = secondsSince(begun);
            };
            while (secondsSince(begun) < 4) {
                noteLook();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const Clock::time_point start = Clock::now();
            decoder.seek(decoder.startTime() + target);
            const double at = firstPicture();
            seconds.push_back(secondsSince(start));
            landed.push_back(at - decoder.startTime());
            for (int wait = 0; wait < 6000 && std::isnan(look); ++wait) {
                noteLook();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            looks.push_back(look);
            inARow.push_back(decoder.lookAnswersInARow());
        }
        // The rounds of requests the server saw (the open's and the look's; a request arriving
        // after an answer is in a later round).
        int latest = 0;
        for (const auto& request : server.requests()) latest = std::max(latest, request.round);
        rounds.push_back(latest);
        server.stop();
    }
    if (seconds.empty()) return;
    std::printf("%s over loopback HTTP answered 400 ms late, a seek to %.0f s 4 s after the open: "
                "%.2f s to its first picture, at %.2f s; the look's result %.2f s after its start, %.0f answers "
                "in a row (%.0f rounds of requests in all) (load %.1f)\n",
                what, target, median(seconds), median(landed), median(looks), median(inARow), median(rounds), load);
}

// The two restarted lessons: 720p twice over (restarting at 60 s), and the hour of three parts
// (a seek into the third).
void printRestartedSeeks(const std::filesystem::path& folder)
{
    printRestartedSeek(folder, "restart.ts", 90, "restarted TS");
    printRestartedSeek(folder, "hour.ts", 2900, "hour's TS of three parts");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() >= 5 && args[1] == "--decode")
        return decodeWorker(std::atoi(args[2].c_str()), args[3] == "rgb", {args.begin() + 4, args.end()});
    if (args.size() == 3 && args[1] == "--play") return playWorker(args[2]);
    if (args.size() == 4 && args[1] == "--play-http") return playHttpWorker(args[2], args[3]);
    if (args.size() == 3 && args[1] == "--hls-open") return hlsOpenWorker(args[2]);

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "player_bench";
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0 || !makeClips("ffmpeg", folder)) {
        std::fprintf(stderr, "the ffmpeg tool is needed to make the clips\n");
        return 1;
    }
    // That row alone.
    if (args.size() == 2 && args[1] == "--ts-open") {
        printTsOpen(folder);
        printRestartedSeeks(folder);
        return 0;
    }
    if (args.size() == 2 && args[1] == "--playlist-once") {
        printChangingPlaylist(self, folder);
        return 0;
    }
    const std::string a = (folder / "a.mp4").string(), b = (folder / "b.mp4").string();
    const std::string sync = (folder / "sync.mp4").string();
    const auto reference = [&](const std::string& threads, const std::string& clip, bool rgb) {
        std::vector<std::string> command{"ffmpeg", "-hide_banner", "-nostdin", "-benchmark", "-threads", threads, "-i",
                                         clip};
        if (rgb) command.insert(command.end(), {"-pix_fmt", "rgb24", "-filter_threads", "1"});
        command.insert(command.end(), {"-f", "null", "-"});
        return command;
    };

    std::printf("2 x 60 s 1080p25 H.264 + AAC, medians of %d alternating runs each\n", kRuns);
    std::vector<Row> rows;
    const auto row = [&](const std::string& name, const std::string& threads, bool rgb) {
        rows.push_back(compare(name, {{self, "--decode", threads, rgb ? "rgb" : "yuv", a, b}},
                               {reference(threads, a, rgb), reference(threads, b, rgb)}));
        printRow(rows.back());
    };
    row("decode, 1 thread", "1", false);
    row("decode, automatic threads", "0", false);
    row("decode to RGB, automatic threads", "0", true);

    const std::vector<std::string> both{"ffmpeg", "-hide_banner", "-nostdin", "-threads", "0", "-i", a, "-threads", "0",
                                        "-i", b, "-map", "0:v", "-map", "0:a", "-map", "1:v", "-map", "1:a",
                                        "-f", "null", "-"};
    std::vector<double> referenceMb;
    for (int round = 0; round < kRuns; ++round) referenceMb.push_back(run({both}).peakMb);
    double playMb = 0;
    const double playLoad = loadAverage();
    const std::vector<double> offsets = playOffsets(self, sync, playMb);
    const double floorMb = median(referenceMb);
    std::printf("memory: ffmpeg with both clips %.1f MB; ours unpaced %.1f MB, in real time %.1f MB "
                "(goal <= %.1f MB; load %.1f)\n",
                floorMb, median(rows[1].oursMb), playMb, floorMb + kPaneBoundMb, playLoad);
    printHttpMemory(self, folder, floorMb + kPaneBoundMb);
    printTsOpen(folder);
    printRestartedSeeks(folder);
    printChangingPlaylist(self, folder);

    std::vector<double> magnitudes;
    for (double offset : offsets) magnitudes.push_back(std::fabs(offset));
    std::printf("A/V in real time (%zu tones): p50 %.4f s, p95 %.4f s (goal <= %.4f s)\n", offsets.size(),
                percentile(magnitudes, 0.5), percentile(magnitudes, 0.95),
                0.1 + kFrame + static_cast<double>(kPullFrames) / kRate);
    return 0;
}
