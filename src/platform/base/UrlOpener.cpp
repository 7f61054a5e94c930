#include "platform/base/UrlOpener.h"

#include "platform/base/KeyFileCache.h"
#include "platform/base/Log.h"
#include "platform/base/ProgramUrlOpener.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace platform {

namespace {

std::shared_ptr<UrlOpener>& sharedSlot()
{
    static auto* slot = new std::shared_ptr<UrlOpener>();   // never destroyed at exit
    return *slot;
}

bool startsWithIgnoringCase(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::optional<std::string> resolved(const std::string& path)
{
    // With a null buffer realpath allocates the result, which is copied and then freed; symbolic
    // links and ".." are resolved, so the cache check compares real paths.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string text(real);
    std::free(real);
    return text;
}

bool hasOpenableType(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // Only a dot after the last slash counts: "/a.b/c" has no type, while "/x/notes.PDF" gives
    // "pdf".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string type = path.substr(dot + 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& types = UrlOpener::openableFileTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The resolved path of a regular file of an openable type inside the cache folder.
std::optional<std::string> fileInCache(const std::string& path)
{
    std::optional<std::string> file = resolved(path);
    std::optional<std::string> folder = resolved(KeyFileCache::shared().folderPath());
    // The file must be longer than the folder plus a slash, so the folder itself is refused.
    if (!file || !folder || file->size() <= folder->size() + 1) return std::nullopt;
    // The slash check stops a sibling such as "/data/cache2/x" from passing for the folder
    // "/data/cache".
    if (file->compare(0, folder->size(), *folder) != 0 || (*file)[folder->size()] != '/') return std::nullopt;
    struct stat info {};
    // Directories, devices and anything that cannot be stat'ed are refused.
    if (::stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (!hasOpenableType(*file)) return std::nullopt;
    return file;
}

}  // namespace

const std::vector<std::string>& UrlOpener::openableFileTypes()
{
    static const std::vector<std::string> types = {"pdf", "doc", "docx", "ppt", "pptx", "xls", "xlsx",
                                                   "txt", "jpg", "jpeg", "png", "gif", "mp3", "mp4"};
    return types;
}

bool UrlOpener::isOpenableFile(const std::string& path) { return fileInCache(path).has_value(); }

bool UrlOpener::openFile(const std::string& path)
{
    std::optional<std::string> file = fileInCache(path);
    if (!file) {
        debugLog("not opening \"%s\": only lesson files of the download cache are opened\n", path.c_str());
        return false;
    }
    return shared()->launch(*file);
}

bool UrlOpener::isOpenable(const std::string& url)
{
    bool web = false;
    for (std::string_view scheme : {"http://", "https://"})
        if (startsWithIgnoringCase(url, scheme) && url.size() > scheme.size()) web = true;
    if (!web) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass, so non-ASCII text is not refused here.
        return u <= 0x20 || u == 0x7F;
    });
}

bool UrlOpener::open(const std::string& url)
{
    if (!isOpenable(url)) {
        debugLog("not opening \"%s\": only http and https addresses are opened\n", url.c_str());
        return false;
    }
    return shared()->launch(url);
}

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener) { sharedSlot() = std::move(opener); }

namespace {
UrlOpener::FailureReporter& urlOpenerFailureReporter()
{
    // Empty until setFailureReporter() is called; until then failures are only logged.
    static UrlOpener::FailureReporter reporter;
    return reporter;
}
}  // namespace

void UrlOpener::setFailureReporter(FailureReporter reporter) { urlOpenerFailureReporter() = std::move(reporter); }

void UrlOpener::reportFailure(const std::string& message)
{
    debugLog("%s\n", message.c_str());
    // The message is always logged, and goes to the reporter only when one is set.
    if (auto& reporter = urlOpenerFailureReporter()) reporter(message);
}

std::shared_ptr<UrlOpener> UrlOpener::shared()
{
    auto& slot = sharedSlot();
    // Made lazily here, and kept in the slot for later calls.
    if (!slot) slot = std::make_shared<ProgramUrlOpener>();
    return slot;
}

}  // namespace platform
