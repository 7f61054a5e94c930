#pragma once

#include "platform/render/ScreenScript.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class View;

// Plays a screen script on the main run loop as a user would: taps and drags go through
// UserInput, keys to the first responder, waits on the loop's clock (so a test moves them with
// its clock), pictures of every shown window into the snapshot folder once the remote pictures
// they show are decoded. One step a pass of the loop, so what a step posts runs before the
// next. A step that cannot be done (no such text on screen, no field to type into, a picture
// not written) ends the play with its line and why.
class ScriptPlayer : public std::enable_shared_from_this<ScriptPlayer> {
public:
    struct Result {
        bool ok = true;
        std::string error;
    };

    ScriptPlayer(ScreenScript script, std::string snapshotDir);

    // Told each picture's path as soon as it is written.
    void onSnapshot(std::function<void(const std::string& path)> handler) { onSnapshot_ = std::move(handler); }
    // Starts on the next pass; done is called once, at the end or at the first failing step.
    void start(std::function<void(const Result&)> done);
    bool isFinished() const { return finished_; }
    const Result& result() const { return result_; }
    const std::vector<std::string>& snapshotPaths() const { return paths_; }

    // The view a "tap TEXT" lands on: of the shown views with the text, the front-most that a
    // finger at its centre reaches (a title over a button is passed by); else the front-most.
    static View* tapTarget(const std::string& text);

private:
    ScreenScript script_;
    std::string snapshotDir_;
    size_t next_ = 0;
    bool finished_ = false;
    double waitedForText_ = 0;
    // Where a held finger is lifted before the next step.
    std::optional<Point> holding_;
    Result result_;
    std::vector<std::string> paths_;
    std::function<void(const std::string&)> onSnapshot_;
    std::function<void(const Result&)> done_;

    void scheduleNext(double delaySeconds);
    void runNext();
    // Empty when the step was done; why not otherwise.
    std::string perform(const ScriptStep& step);
    // A tap, drag or held finger, once nothing moves.
    std::string touch(const ScriptStep& step);
    // Draws the screen, which asks for the remote pictures and document pages it shows;
    // whether some are still being fetched, decoded or drawn.
    static bool picturesToCome();
    // Whether a web view shown has no page built yet.
    static bool webPagesToCome();
    // Whether a caret shown is in the dark half of its blink.
    static bool caretDark();
    // Whether a screen shown still waits for the reply to a request it sent.
    static bool repliesToCome();
    std::string takeSnapshot(const std::string& name);
    std::string sendSignal(const std::string& classAndName);
    void finish(Result result);
};

}  // namespace platform
