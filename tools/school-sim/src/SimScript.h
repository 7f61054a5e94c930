#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace schoolsim {

// One HTTP reply the simulator sends back.
struct SimReply {
    int status = 200;
    std::string contentType = "application/json;charset=UTF-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static SimReply json(std::string body, int status = 200);
    static SimReply text(std::string body, std::string contentType = "text/html;charset=UTF-8", int status = 200);
};

// What the simulator does with the next request (or, when standing, every request) to one
// path: optionally wait (a delay, or a stall until released or the server stops), then
// answer from the data folder, answer with a given reply, drop the connection or redirect.
struct SimScript {
    enum class Action { Fixture, Reply, Drop, Redirect };

    Action action = Action::Fixture;
    SimReply reply;
    std::string location;
    int redirectStatus = 302;
    std::chrono::milliseconds delay{0};
    bool stall = false;
    bool standing = false;
    // Sends the first partBytes of the answer, then stalls until released (a stream that stops).
    bool stallAfterPart = false;
    // Sends the first partBytes of the answer, then closes the connection (a dropped transfer).
    bool closeAfterPart = false;
    size_t partBytes = 0;

    static SimScript fixture();
    static SimScript replyWith(SimReply reply);
    static SimScript drop();
    static SimScript redirect(std::string location, int status = 302);
    // A stall that answers from the data folder once released.
    static SimScript stalled();
    // Answers from the data folder: its first `bytes` bytes, then the rest once released.
    static SimScript partialThenStall(size_t bytes);
    // Answers from the data folder: its first `bytes` bytes, then the connection drops.
    static SimScript partialThenClose(size_t bytes);

    SimScript& after(std::chrono::milliseconds wait);
    SimScript& stallFirst();
    // Applies to every request to the path until scripts are cleared (one-shot otherwise).
    SimScript& always();
};

}  // namespace schoolsim
