#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace schoolsim {

// One HTTP reply the simulator sends back.
struct SimReply {
    int status = 200;
    std::string contentType = "application/json;charset=UTF-8";
    std::string body;
    // A served file's bytes, shared rather than copied into body (which is then empty).
    std::shared_ptr<const std::string> file;
    std::vector<std::pair<std::string, std::string>> headers;

    static SimReply json(std::string body, int status = 200);
    static SimReply text(std::string body, std::string contentType = "text/html;charset=UTF-8", int status = 200);
};

// What the simulator does with the next request (or, when standing, every request) to one
// path: optionally wait (a delay, or a stall until released or the server stops), then
// answer from the data folder, answer with a given reply, drop the connection, redirect, or
// answer with a reply that never ends (at full speed, or a trickle of one byte at a time).
struct SimScript {
    enum class Action { Fixture, Reply, Drop, Redirect, Endless };

    Action action = Action::Fixture;
    SimReply reply;
    std::string location;
    int redirectStatus = 302;
    std::chrono::milliseconds delay{0};
    bool stall = false;
    bool standing = false;
    // Sends the first partBytes of the answer, then stalls until released (a stream that stops).
    bool stallAfterPart = false;
    // After the stall, once released, the connection is closed instead (a transfer given up).
    bool closeAfterStall = false;
    // Sends the first partBytes of the answer, then closes the connection (a dropped transfer).
    bool closeAfterPart = false;
    size_t partBytes = 0;
    // The part is the first partBytes of each answer, a ranged one's counted from its range's start.
    bool partOfEachAnswer = false;
    // Endless: the reply's status, type and body go first, then filler bytes until the client
    // goes away or the server stops (or, past a gigabyte, the connection closes); with a
    // trickle interval, one filler byte each interval.
    std::chrono::milliseconds trickleInterval{0};
    char filler = ' ';
    // When set, the body has this many bytes in all, announced in Content-Length.
    size_t bodyBytes = 0;
    // When set, only requests with this Range header are scripted (the first byte's request of a
    // client that reads on from there, say); the others to the path are answered as unscripted.
    std::string range;

    static SimScript fixture();
    static SimScript replyWith(SimReply reply);
    static SimScript drop();
    static SimScript redirect(std::string location, int status = 302);
    // A stall that answers from the data folder once released.
    static SimScript stalled();
    // Answers from the data folder: its first `bytes` bytes, then the rest once released.
    static SimScript partialThenStall(size_t bytes);
    // Answers from the data folder: its first `bytes` bytes, then nothing until released, when
    // the connection drops (a stalled transfer that the network gives up on).
    static SimScript partialThenStallThenClose(size_t bytes);
    // Answers from the data folder: its first `bytes` bytes, then the connection drops.
    static SimScript partialThenClose(size_t bytes);
    // Answers from the data folder, each answer (a ranged one's too) its first `bytes` bytes, then
    // the connection drops.
    static SimScript eachAnswerPartialThenClose(size_t bytes);
    // `head` (status, type, the body's start), then filler for ever, as fast as it goes.
    static SimScript endless(SimReply head, char filler = ' ');
    // `head`, then filler up to `bytes` in all, announced: a large body made on the fly.
    static SimScript sized(SimReply head, size_t bytes, char filler = ' ');
    // `head`, then one filler byte every interval, for ever.
    static SimScript trickle(SimReply head, std::chrono::milliseconds interval, char filler = ' ');

    SimScript& after(std::chrono::milliseconds wait);
    SimScript& stallFirst();
    // Applies to every request to the path until scripts are cleared (one-shot otherwise).
    SimScript& always();
    SimScript& onlyForRange(std::string rangeHeader);
};

}  // namespace schoolsim
