/*
 * Turns a text script into ScriptSteps, one per line: a command word, then its argument with outer
 * blanks trimmed. Blank lines and lines starting with "#" are skipped. A "within SECONDS" line
 * sets the wait bound of the step after it, which must be one that waits for the screen. Errors
 * name their line, and load adds the file's path in front.
 */
#include "platform/render/ScreenScript.h"

#include "platform/base/FileIo.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace platform {

namespace {

std::string trimmed(const std::string& text)
{
    // getline has already removed the newline; "\r" covers files with CRLF line ends.
    const char* blanks = " \t\r";
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

// A whole decimal number, nothing before or after it.
std::optional<double> number(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno only on a range error, so it is cleared first; an out-of-range value like
    // "1e999" fails.
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // Trailing text fails: "1.5x" stops end at "x". strtod accepts "inf" and "nan", which the
    // isfinite check turns away.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "X,Y" in points.
std::optional<Point> point(const std::string& text)
{
    // Only the first comma splits, so "3,4,5" fails because its y part "4,5" is not a number;
    // blanks around either part are allowed, as in "3, 4".
    size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto x = number(trimmed(text.substr(0, comma)));
    auto y = number(trimmed(text.substr(comma + 1)));
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

// A picture's name becomes a file name in the snapshot folder: it may not leave the folder.
bool isSafeName(const std::string& name)
{
    // A leading dot rules out "." and ".." and hidden names.
    if (name.empty() || name.front() == '.' || name.size() > 200) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20) return false;
    return true;
}

bool parseStep(const std::string& command, const std::string& argument, ScriptStep& step, std::string& why)
{
    using Kind = ScriptStep::Kind;
    if (command == "tap") {
        // The comma expression stores the reason and returns false.
        if (argument.empty()) return why = "tap needs a text or a point", false;
        // An argument that reads as a point is always a point tap, so the text "10,20" cannot be
        // tapped by text.
        if (auto at = point(argument)) {
            step.kind = Kind::TapPoint;
            step.point = *at;
        } else {
            step.kind = Kind::TapText;
            step.text = argument;
        }
        return true;
    }
    if (command == "drag") {
        std::istringstream words(argument);
        std::string from, to, extra;
        words >> from >> to;
        auto start = point(from), end = point(to);
        // A third word is an error, as is a point that does not read.
        if (!start || !end || (words >> extra)) return why = "drag needs two points, X,Y X,Y", false;
        step.kind = Kind::Drag;
        step.point = *start;
        step.to = *end;
        return true;
    }
    if (command == "hold") {
        std::istringstream words(argument);
        std::string at, span, extra;
        words >> at >> span;
        auto where = point(at);
        auto seconds = number(span);
        if (!where || !seconds || *seconds < 0 || *seconds > 3600 || (words >> extra))
            return why = "hold needs a point and seconds, X,Y SECONDS (0 to 3600)", false;
        step.kind = Kind::Hold;
        step.point = *where;
        step.seconds = *seconds;
        return true;
    }
    if (command == "type") {
        if (argument.empty()) return why = "type needs the keys to type", false;
        step.kind = Kind::Type;
        step.text = argument;
        return true;
    }
    if (command == "return") {
        if (!argument.empty()) return why = "return takes nothing", false;
        step.kind = Kind::Return;
        return true;
    }
    if (command == "delete") {
        // No argument means one character; the floor check turns away counts such as 2.5.
        auto count = argument.empty() ? std::optional<double>(1) : number(argument);
        if (!count || *count < 1 || *count > 10000 || std::floor(*count) != *count)
            return why = "delete takes a count of characters", false;
        step.kind = Kind::Delete;
        step.count = static_cast<int>(*count);
        return true;
    }
    if (command == "wait") {
        auto seconds = number(argument);
        if (!seconds || *seconds < 0 || *seconds > 3600) return why = "wait needs seconds, 0 to 3600", false;
        step.kind = Kind::Wait;
        step.seconds = *seconds;
        return true;
    }
    if (command == "wait-for-replies" || command == "wait-for-still") {
        if (!argument.empty()) return why = command + " takes nothing", false;
        step.kind = command == "wait-for-replies" ? Kind::WaitForReplies : Kind::WaitForStill;
        return true;
    }
    if (command == "wait-for-at") {
        // Only the first blank ends the point; the text after it is trimmed and may hold spaces.
        const size_t gap = argument.find_first_of(" \t");
        auto at = gap == std::string::npos ? std::nullopt : point(argument.substr(0, gap));
        std::string text = at ? trimmed(argument.substr(gap)) : std::string();
        if (!at || text.empty()) return why = "wait-for-at needs a point and a text, X,Y TEXT", false;
        step.kind = Kind::WaitForTextAt;
        step.point = *at;
        step.text = std::move(text);
        return true;
    }
    if (command == "wait-for-state") {
        std::istringstream words(argument);
        std::string at, state, extra;
        // The state is one word: a second one fails the extra check.
        words >> at >> state;
        auto where = point(at);
        if (!where || state.empty() || (words >> extra))
            return why = "wait-for-state needs a point and a word, X,Y STATE", false;
        step.kind = Kind::WaitForStateAt;
        step.point = *where;
        step.text = state;
        return true;
    }
    if (command == "wait-for-class" || command == "wait-for-class-gone") {
        // The class name is a single word, with no space or tab.
        if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
            return why = command + " needs a class name", false;
        step.kind = command == "wait-for-class" ? Kind::WaitForClass : Kind::WaitForClassGone;
        step.text = argument;
        return true;
    }
    if (command == "wait-for" || command == "wait-for-gone") {
        // The whole argument is the text, spaces included.
        if (argument.empty()) return why = command + " needs a text", false;
        step.kind = command == "wait-for" ? Kind::WaitForText : Kind::WaitForGone;
        step.text = argument;
        return true;
    }
    if (command == "snapshot") {
        if (!isSafeName(argument)) return why = "snapshot needs a file name (no \"/\", not starting with \".\")", false;
        step.kind = Kind::Snapshot;
        step.text = argument;
        return true;
    }
    // A signal no control sends, to the screen in front (or the one of its class under it):
    // "signal BaseBoard.MY_NOTE".
    if (command == "signal") {
        const size_t dot = argument.find('.');
        // The first dot may be neither the first nor the last character, and the argument may hold
        // no space.
        if (dot == std::string::npos || dot == 0 || dot + 1 == argument.size() || argument.find(' ') != std::string::npos)
            return why = "signal needs CLASS.NAME", false;
        step.kind = Kind::Signal;
        step.text = argument;
        return true;
    }
    // Every command not matched above lands here.
    why = "unknown step \"" + command + "\"";
    return false;
}

}  // namespace

// Steps that act on the screen or wait for it, the only ones a "within" may bound.
bool ScriptStep::waitsForScreen() const
{
    switch (kind) {
    case Kind::TapText:
    case Kind::TapPoint:
    case Kind::Drag:
    case Kind::Hold:
    case Kind::WaitForText:
    case Kind::WaitForTextAt:
    case Kind::WaitForGone:
    case Kind::WaitForClass:
    case Kind::WaitForClassGone:
    case Kind::WaitForStateAt:
    case Kind::WaitForReplies:
    case Kind::WaitForStill:
    case Kind::Snapshot: return true;
    // Type, Return, Delete, Wait and Signal come here, as does any kind not listed above.
    default: return false;
    }
}

std::optional<ScreenScript> ScreenScript::parse(const std::string& text, std::string* error)
{
    ScreenScript script;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    // "within SECONDS": the bound of the next step's wait, and the line that gave it.
    double within = 0;
    int withinLine = 0;
    // Returns std::nullopt, which converts to the empty optional<ScreenScript> the callers return.
    auto fail = [&](int line, const std::string& why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(lines, raw)) {
        ++lineNumber;
        std::string line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        size_t gap = line.find_first_of(" \t");
        std::string command = line.substr(0, gap);
        // With no blank the whole line is the command and the argument is empty.
        std::string argument = gap == std::string::npos ? std::string() : trimmed(line.substr(gap));
        if (command == "within") {
            auto seconds = number(argument);
            if (!seconds || *seconds <= 0 || *seconds > 3600)
                return fail(lineNumber, "within needs seconds, more than 0 up to 3600");
            // Two "within" lines in a row fail on the second one.
            if (withinLine) return fail(lineNumber, "within follows another within");
            within = *seconds;
            withinLine = lineNumber;
            continue;
        }
        ScriptStep step;
        step.line = lineNumber;
        std::string why;
        if (!parseStep(command, argument, step, why)) return fail(lineNumber, why);
        if (withinLine) {
            if (!step.waitsForScreen())
                return fail(lineNumber, "within is followed by a step that does not wait for the screen");
            step.waitSeconds = within;
            withinLine = 0;
        }
        script.steps_.push_back(std::move(step));
    }
    // A "within" on the last step line reports its own line, since no step follows it.
    if (withinLine) return fail(withinLine, "within is followed by no step");
    return script;
}

std::optional<ScreenScript> ScreenScript::load(const std::string& path, std::string* error)
{
    int errorNumber = 0;
    // On failure FileIo reports its errno here, and strerror turns it into the message.
    auto text = FileIo::read(path, &errorNumber);
    if (!text) {
        if (error) *error = path + ": " + std::strerror(errorNumber);
        return std::nullopt;
    }
    std::string why;
    auto script = parse(*text, &why);
    if (!script && error) *error = path + ": " + why;
    return script;
}

}  // namespace platform
