/*
 * Routes every simulator request to an answer. A path is first cleaned by safePath. It then goes
 * to the stateful handlers in a fixed order: messages, uploads, served files, day lessons, campus
 * and contacts. Anything left is answered from the data folder: JSON keyed by a selector field,
 * then plain JSON, then HTML pages, with the base-address placeholder replaced and JSON lists
 * paged. fixtureResult gives SimContacts the same selector-file lookup for its seeded comments.
 */
#include "SimFixtures.h"

#include "SimDayLessons.h"
#include "SimPaging.h"
#include "SimRequest.h"
#include "SmsSignCheck.h"

#include "platform/base/JsonCodec.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace schoolsim {

namespace {

bool isSafeSegmentChar(unsigned char c)
{
    return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~';
}

std::optional<std::string> readFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaceAll(std::string text, std::string_view from, const std::string& to)
{
    // The search restarts after the inserted text, so a replacement that itself contains the
    // placeholder cannot loop.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

SimFixtures::SimFixtures(std::string dataDir, std::string generatedDir)
    : dataDir_(std::move(dataDir)), generatedDir_(std::move(generatedDir)),
      contacts_(std::make_unique<SimContacts>(
          [this](std::string_view path, const std::string& selector) { return fixtureResult(path, selector); }))
{
}

platform::Value SimFixtures::fixtureResult(std::string_view path, const std::string& selector) const
{
    // The selector must form a single safe segment, so it cannot add folders to the file name.
    if (!safePath(selector) || selector.find('/') != std::string::npos) return {};
    std::optional<std::string> text = readFile(dataDir_ + "/" + std::string(path) + "." + selector + ".json");
    // A missing file, or JSON without "result", gives an absent Value.
    return text ? platform::JsonCodec::parse(*text)["result"] : platform::Value();
}

std::optional<std::string> SimFixtures::safePath(std::string_view path)
{
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return std::nullopt;
    size_t start = 0;
    // The loop runs with start up to and including size, so a trailing "/" yields an empty final
    // segment and is rejected, as is "a//b".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        for (unsigned char c : segment)
            if (!isSafeSegmentChar(c)) return std::nullopt;
        start = end + 1;
    }
    return std::string(path);
}

std::string SimFixtures::contentTypeForFile(std::string_view fileName)
{
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {".json", "application/json;charset=UTF-8"}, {".html", "text/html;charset=UTF-8"},
        {".txt", "text/plain;charset=UTF-8"},        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},                     {".png", "image/png"},
        {".gif", "image/gif"},                       {".pdf", "application/pdf"},
        {".mp4", "video/mp4"},                       {".mp3", "audio/mpeg"},
        {".amr", "audio/amr"},                       {".m3u8", "application/vnd.apple.mpegurl"},
        {".ts", "video/mp2t"},                       {".css", "text/css;charset=UTF-8"},
    };
    std::string lower(fileName);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first suffix in table order that matches wins, on the lowercased name. For example,
    // "A.PNG" gets image/png and a name with no listed extension gets octet-stream.
    for (const auto& [extension, type] : kTypes)
        if (endsWith(lower, extension)) return std::string(type);
    return "application/octet-stream";
}

SimReply SimFixtures::replyFor(const SimRequest& request, const std::string& baseUrl) const
{
    std::optional<std::string> path = safePath(request.path);
    if (!path) return SimReply::text("not found", "text/plain;charset=UTF-8", 404);
    // Chats depend on who asks and on what was sent before.
    if (auto chat = messages_->replyFor(request, *path, baseUrl)) return std::move(*chat);

    if (SimUploads::handles(*path)) return uploads_->replyFor(request, *path, baseUrl);
    // Tests whether the path starts with "files/".
    if (path->rfind("files/", 0) == 0) {
        std::shared_ptr<const std::string> bytes = files_->bytes(dataDir_ + "/" + *path);
        if (!bytes && !generatedDir_.empty())
            bytes = files_->bytes(generatedDir_ + "/" + path->substr(std::string_view("files/").size()));
        if (!bytes) return SimReply::text("not found", "text/plain;charset=UTF-8", 404);
        // The body stays empty. The shared file bytes travel in reply.file, so the server sends
        // them without copying the whole file.
        SimReply reply = SimReply::text({}, contentTypeForFile(*path));
        reply.file = std::move(bytes);
        return reply;
    }

    // Lessons follow the real calendar, so no file can hold them.
    if (SimDayLessons::handles(*path)) {
        SimReply lessons = SimDayLessons::replyFor(request, std::time(nullptr));
        lessons.body = replaceAll(std::move(lessons.body), kBasePlaceholder, baseUrl);
        return lessons;
    }
    // Rooms and roll calls change as teachers use them.
    if (SimCampus::handles(*path)) return campus_->replyFor(request, *path, baseUrl);
    // So are friends and comments.
    if (SimContacts::handles(*path)) return contacts_->replyFor(request, *path, baseUrl);
    // The SMS sign check comes after the stateful handlers, so it applies only to answers read
    // from data files.
    if (auto refused = SmsSignCheck::refusal(request)) return *refused;

    for (std::string_view selector : kSelectorFields) {
        std::string value = request.field(selector);
        // The selectors are tried in kSelectorFields order. A selector whose file is missing falls
        // through to the next selector, and then to the plain P.json.
        if (value.empty() || !safePath(value) || value.find('/') != std::string::npos) continue;
        if (auto text = readFile(dataDir_ + "/" + *path + "." + value + ".json"))
            return SimReply::json(SimPaging::slice(replaceAll(std::move(*text), kBasePlaceholder, baseUrl), request));
    }
    if (auto text = readFile(dataDir_ + "/" + *path + ".json"))
        return SimReply::json(SimPaging::slice(replaceAll(std::move(*text), kBasePlaceholder, baseUrl), request));
    // A page of one record (a notice by its `id` in the query) before the path's own page.
    for (const auto& [name, value] : request.queryFields) {
        if (name != kPageSelector || value.empty() || !safePath(value) || value.find('/') != std::string::npos) continue;
        if (auto page = readFile(dataDir_ + "/" + *path + "." + value + ".html"))
            return SimReply::text(replaceAll(std::move(*page), kBasePlaceholder, baseUrl), contentTypeForFile(".html"));
    }
    if (auto page = readFile(dataDir_ + "/" + *path + ".html"))
        return SimReply::text(replaceAll(std::move(*page), kBasePlaceholder, baseUrl), contentTypeForFile(".html"));
    return SimReply::text("no fixture for " + *path, "text/plain;charset=UTF-8", 404);
}

}  // namespace schoolsim
