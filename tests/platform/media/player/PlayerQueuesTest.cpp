// The pieces between a pane's reading side, its decoding side and its clock: the packet
// queue, the frame queue and the seek request.
#include "platform/media/player/FrameQueue.h"
#include "platform/media/player/PacketQueue.h"
#include "platform/media/player/SeekRequest.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Makes a packet entry whose AVPacket carries a payload of the given size, which is what the
// queue's bytes() adds up. Kind and stream keep Entry's defaults, so callers that need others set
// them afterwards.
PacketQueue::Entry packet(int serial, double duration, int bytes = 100)
{
    PacketQueue::Entry entry;
    entry.packet.reset(av_packet_alloc());
    av_new_packet(entry.packet.get(), bytes);
    entry.serial = serial;
    entry.duration = duration;
    return entry;
}

// A picture frame with only the position and duration that FrameQueue's duration() and end() are
// computed from.
MovieFrameRef frame(double position, double duration)
{
    auto video = std::make_shared<VideoFrame>();
    video->position = position;
    video->duration = duration;
    return video;
}

TEST(PacketQueueTest, CountsSecondsAndBytesAndRefusesWhatWasReadBeforeTheLatestSeek)
{
    PacketQueue queue;
    EXPECT_TRUE(queue.put(packet(0, 0.1)));
    EXPECT_TRUE(queue.put(packet(0, 0.0, 50)));   // a packet of a stream that does not count
    EXPECT_TRUE(queue.put(packet(0, 0.2)));
    // Durations add as 0.1 + 0.0 + 0.2 and payloads as 100 + 50 + 100, giving 0.3 seconds and 250
    // bytes.
    EXPECT_NEAR(queue.duration(), 0.3, 1e-12);
    EXPECT_EQ(queue.bytes(), 250u);

    // Flushing to serial 1 empties the queue and resets both counts. From then on, put refuses an
    // entry tagged with an older serial and returns false.
    queue.flush(1);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.duration(), 0.0);
    EXPECT_EQ(queue.bytes(), 0u);
    EXPECT_FALSE(queue.put(packet(0, 0.5))) << "read before the seek";
    EXPECT_TRUE(queue.empty());

    // A restart marker carries no packet, only the new serial and the point up to which the taker
    // drops. It is put ahead of the packets read after it.
    PacketQueue::Entry restart;
    restart.kind = PacketQueue::Kind::Restart;
    restart.serial = 1;
    restart.dropUpTo = 3.0;
    EXPECT_TRUE(queue.put(std::move(restart)));
    EXPECT_TRUE(queue.put(packet(1, 0.1)));
    EXPECT_TRUE(queue.put(packet(1, 0.2)));
    PacketQueue::Entry taken;
    // Takes come out in put order: the marker first with its dropUpTo intact, then the two
    // packets, then false once nothing is left.
    ASSERT_TRUE(queue.take(&taken));
    EXPECT_EQ(taken.kind, PacketQueue::Kind::Restart);
    EXPECT_EQ(taken.dropUpTo, 3.0);
    ASSERT_TRUE(queue.take(&taken));
    ASSERT_TRUE(queue.take(&taken));
    EXPECT_NEAR(taken.duration, 0.2, 1e-12);
    EXPECT_FALSE(queue.take(&taken));
    // 0.1 + 0.2 taken off as 0.1 and 0.2 would leave 2.8e-17.
    EXPECT_EQ(queue.duration(), 0.0) << "an empty queue holds nothing";
    EXPECT_EQ(queue.bytes(), 0u);
}

// The queue against a plain list of what was read, over random puts and takes: a take passing over
// one stream gives the first entry read that is not a packet of it, unless a marker comes first.
TEST(PacketQueueTest, TakesAsAListInTheOrderReadWouldGive)
{
    using Stream = PacketQueue::Stream;
    using Kind = PacketQueue::Kind;
    // One model entry per put. Its id is also written into the entry's dropUpTo, so a taken entry
    // can be matched to the one the model expects.
    struct Held {
        Kind kind;
        Stream stream;
        int id;
    };
    // A fixed seed makes every run the same sequence, so a reported step number can be reproduced.
    std::mt19937 random(7);
    PacketQueue queue;
    std::vector<Held> model;
    int next = 0;
    const Stream streams[] = {Stream::Other, Stream::Pictures, Stream::Sound};
    for (int step = 0; step < 20000; ++step) {
        // Half the steps put and half take. An End marker needs roll 0 and a further one in four,
        // so about one put in twenty is a marker.
        const unsigned roll = random() % 10;
        if (roll < 5) {
            PacketQueue::Entry entry = packet(0, 0.04, 1 + next % 7);
            entry.kind = roll == 0 && random() % 4 == 0 ? Kind::End : Kind::Packet;
            entry.stream = streams[random() % 3];
            entry.dropUpTo = next;
            model.push_back({entry.kind, entry.stream, next++});
            ASSERT_TRUE(queue.put(std::move(entry)));
        } else {
            // The model's take scans from the front, skipping packets of the passed-over stream
            // (Other passes over nothing). The first entry not skipped is taken if it is a packet
            // or sits at the front, but a marker met after the front ends the scan with nothing.
            // Example: [Sound packet, End, Pictures packet] passing over Sound skips index 0,
            // meets End at 1 and takes nothing; passing over Other takes index 0.
            const Stream passedOver = streams[random() % 3];
            size_t at = model.size();
            for (size_t i = 0; i < model.size(); ++i) {
                if (model[i].kind == Kind::Packet && passedOver != Stream::Other && model[i].stream == passedOver) continue;
                if (model[i].kind != Kind::Packet && i > 0) break;
                at = i;
                break;
            }
            // canTake must answer as take does, without removing anything.
            ASSERT_EQ(queue.canTake(passedOver), at < model.size()) << "step " << step;
            PacketQueue::Entry taken;
            ASSERT_EQ(queue.take(&taken, passedOver), at < model.size()) << "step " << step;
            if (at == model.size()) continue;
            EXPECT_EQ(taken.dropUpTo, model[at].id) << "step " << step;
            // The taken entry may come from the middle, so it is erased at its index rather than
            // popped from the front.
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ASSERT_EQ(queue.size(), model.size());
        // Recounting from the model after every step makes a miscount show at the step that caused
        // it.
        size_t sound = 0, markers = 0, others = 0;
        for (const Held& held : model) {
            sound += held.kind == Kind::Packet && held.stream == Stream::Sound;
            markers += held.kind != Kind::Packet;
            others += held.kind == Kind::Packet && held.stream != Stream::Sound;
        }
        ASSERT_EQ(queue.packetsOf(Stream::Sound), sound);
        // True only when the one marker held is an End at the back and every packet is sound.
        // markers == 1 is tested first, so back() is reached only on a non-empty model.
        ASSERT_EQ(queue.soundAloneBeforeEnd(), markers == 1 && others == 0 && model.back().kind == Kind::End);
    }
}

// Both pushes with serial 0 are accepted on an unflushed queue. end() is the last frame's position
// plus its duration, 0.1 + 0.2.
TEST(FrameQueueTest, RefusesStaleFramesAndHoldsNothingOnceEmptied)
{
    FrameQueue queue;
    EXPECT_TRUE(queue.push(frame(0.0, 0.1), 0));
    EXPECT_TRUE(queue.push(frame(0.1, 0.2), 0));
    EXPECT_NEAR(queue.duration(), 0.3, 1e-12);
    EXPECT_NEAR(queue.end(), 0.3, 1e-12);
    // Frames pop in push order, and pop returns nullptr once the queue is empty.
    EXPECT_EQ(queue.pop()->position, 0.0);
    EXPECT_EQ(queue.pop()->position, 0.1);
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_EQ(queue.duration(), 0.0) << "nothing queued is nothing buffered";

    queue.push(frame(5.0, 1.0), 0);
    // The frame pushed before the flush is discarded and end() falls back to 0. Afterwards only
    // frames tagged with the flush's serial are accepted.
    queue.flush(1);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.end(), 0.0);
    EXPECT_FALSE(queue.push(frame(6.0, 1.0), 0)) << "decoded before the seek";
    EXPECT_TRUE(queue.push(frame(2.0, 1.0), 1));
    EXPECT_EQ(queue.size(), 1u);
}

TEST(FrameQueueTest, TakeFirstKeepsDropsAndTakesUnderOneLook)
{
    FrameQueue queue;
    for (double position : {1.0, 2.0, 3.0}) queue.push(frame(position, 1.0), 0);
    using Verdict = FrameQueue::Verdict;
    // takeFirst calls the verdict with the current first frame and how many are queued. Keep stops
    // and returns nullptr, leaving everything queued. Drop removes the first frame and asks again.
    // Take removes that frame and returns it.
    EXPECT_EQ(queue.takeFirst([](const MovieFrame&, size_t) { return Verdict::Keep; }), nullptr);
    EXPECT_EQ(queue.size(), 3u);
    std::vector<size_t> counts;
    // Trace: 1.0 with 3 queued is dropped, 2.0 with 2 is dropped and 3.0 with 1 is taken. So the
    // counts are 3, 2, 1 and the queue ends empty.
    MovieFrameRef taken = queue.takeFirst([&](const MovieFrame& first, size_t count) {
        counts.push_back(count);
        return first.position < 2.5 ? Verdict::Drop : Verdict::Take;
    });
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->position, 3.0);
    EXPECT_EQ(counts, (std::vector<size_t>{3, 2, 1}));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.duration(), 0.0);
}

TEST(SeekRequestTest, ALaterMoveReplacesAWaitingOneAndMovesByAnAmountAddUp)
{
    struct Step {
        enum { To, By, Resume } kind;
        double value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double from;   // where the pane is, for a move by an amount with none waiting
        double target;
        double dropUpTo;
    };
    // The dropUpTo expected when nothing is to be dropped. Only a resume sets a real value.
    const double none = -1e300;
    // Traces: moves by from 20 give 20 + 5 - 2 + 10 = 33. A move by after a waiting target of 10
    // goes from that target, 10 + 3 = 13, not from 50. A later seekTo discards the waiting sum.
    std::vector<Case> cases = {
        {"a later target replaces", {{Step::To, 10}, {Step::To, 4}}, 0, 4, none},
        {"moves by add up", {{Step::By, 5}, {Step::By, -2}, {Step::By, 10}}, 20, 33, none},
        {"a move by goes from the waiting target", {{Step::To, 10}, {Step::By, 3}}, 50, 13, none},
        {"a target after moves by replaces them", {{Step::By, 5}, {Step::To, 2}}, 20, 2, none},
        {"a resume drops what was delivered", {{Step::Resume, 7}}, 0, 7, 7},
        {"a seek after a resume drops nothing", {{Step::Resume, 7}, {Step::To, 1}}, 0, 1, none},
    };
    for (const Case& c : cases) {
        SeekRequest request;
        int serial = 0;
        for (const Step& step : c.steps) {
            // nextSerial previews the serial the next call will return without using it up, and
            // every kind of step returns exactly that one.
            int before = request.serial();
            EXPECT_EQ(request.nextSerial(), before + 1) << c.name;
            serial = step.kind == Step::To   ? request.seekTo(step.value)
                     : step.kind == Step::By ? request.seekBy(step.value, c.from)
                                             : request.resumeAfter(step.value);
            EXPECT_EQ(serial, before + 1) << c.name << ": each request is a new serial";
        }
        EXPECT_TRUE(request.waiting()) << c.name;
        // take hands over the combined request once. Afterwards nothing waits, yet serial() still
        // gives the last serial issued.
        auto taken = request.take();
        ASSERT_TRUE(taken) << c.name;
        EXPECT_EQ(taken->position, c.target) << c.name;
        EXPECT_EQ(taken->dropUpTo, c.dropUpTo) << c.name;
        EXPECT_EQ(taken->serial, serial) << c.name;
        EXPECT_FALSE(request.take()) << c.name << ": taken once";
        EXPECT_EQ(request.serial(), serial) << c.name;
    }
}

// A reading thread that carries out seeks and a decoding thread meet the main thread's seeks:
// once the last seek is taken, only what was read after it is queued. (Under ThreadSanitizer
// in CI, where any unsynchronised access fails the run.)
TEST(PacketQueueTest, AReadingAndADecodingThreadMeetSeeks)
{
    // Only the reader puts packets, only the decoder takes them, and only the main thread issues
    // seeks and flushes frames. The two queues and the seek request are shared by all three
    // threads.
    PacketQueue packets;
    FrameQueue frames;
    SeekRequest seeks;
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    std::thread reader([&] {
        int serial = 0;
        while (!done) {
            // On a seek the reader flushes to the new serial before tagging packets with it, so
            // nothing older stays queued. The taken counter publishes which serial it has reached.
            if (auto seek = seeks.take()) {
                packets.flush(seek->serial);
                serial = seek->serial;
                taken = serial;
            }
            // As the reader is the only one putting, this caps the packet queue at 50 entries
            // while it waits for seeks.
            if (packets.size() < 50) packets.put(packet(serial, 0.04));
            else std::this_thread::yield();
        }
    });
    std::thread decoder([&] {
        while (!done) {
            PacketQueue::Entry entry;
            // Frames keep their packet's serial, so the frame queue refuses a frame decoded from a
            // packet read before the main thread's latest flush.
            if (packets.take(&entry)) frames.push(frame(0, entry.duration), entry.serial);
            else std::this_thread::yield();
            // Nothing else consumes frames, so popping past four keeps the frame queue from
            // growing.
            if (frames.size() > 4) frames.pop();
        }
    });
    const int seekCount = 200;
    for (int i = 1; i <= seekCount; ++i) {
        // Frames are flushed to the serial the coming seek will get before the seek is issued, so
        // frames decoded for earlier seeks are refused from then on.
        frames.flush(seeks.nextSerial());
        seeks.seekTo(i);
        // Every tenth round adds a move by 1 onto the waiting target. This issues 20 more serials
        // and may let the reader take a combined request.
        if (i % 10 == 0) seeks.seekBy(1, 0);
    }
    while (taken != seeks.serial()) std::this_thread::yield();
    done = true;
    reader.join();
    decoder.join();
    PacketQueue::Entry entry;
    while (packets.take(&entry)) EXPECT_EQ(entry.serial, seeks.serial());
    EXPECT_EQ(packets.duration(), 0.0);
}

}  // namespace
