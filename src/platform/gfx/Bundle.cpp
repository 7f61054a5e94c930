/*
 * Resolves the resource and artwork folders, first from an explicit setting, then the environment,
 * then a build-time default. pathFor looks in the resource folder (under an optional subfolder),
 * and for names without a subfolder then in the artwork folder. imagePath adds the artwork lookup
 * that "images" lacks. readText reads a found file whole. The settings are plain static strings
 * with no lock.
 */
#include "platform/gfx/Bundle.h"

#include "BuildPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace {
std::string& dirSetting()
{
    static std::string dir;
    return dir;
}

std::string& artworkSetting()
{
    static std::string dir;
    return dir;
}

bool safeName(const std::string& part)
{
    // Any part containing ".." anywhere, or starting with "/", is refused; an empty part passes,
    // as empty type and subfolder are allowed. An inner "/" passes here.
    return part.find("..") == std::string::npos && (part.empty() || part.front() != '/');
}
}  // namespace

std::string Bundle::resourceDir()
{
    // An empty setting counts as unset, so setting "" brings back the environment or default
    // folder.
    if (!dirSetting().empty()) return dirSetting();
    if (const char* env = std::getenv("TEACHER_RESOURCES"); env && *env) return env;
#ifdef TEACHER_SOURCE_DIR
    return (std::filesystem::path(TEACHER_SOURCE_DIR) / "resources").string();
#else
    return "resources";
#endif
}

void Bundle::setResourceDir(std::string dir) { dirSetting() = std::move(dir); }

std::string Bundle::artworkDir()
{
    if (!artworkSetting().empty()) return artworkSetting();
    if (const char* env = std::getenv("TEACHER_ARTWORK"); env && *env) return env;
#ifdef TEACHER_ARTWORK_DIR
    return TEACHER_ARTWORK_DIR;
#else
    // Without a build artwork folder, artwork sits under whatever resourceDir resolves to.
    return (std::filesystem::path(resourceDir()) / "artwork").string();
#endif
}

void Bundle::setArtworkDir(std::string dir) { artworkSetting() = std::move(dir); }

std::optional<std::string> Bundle::imagePath(const std::string& name)
{
    // pathFor with a subfolder never reaches the artwork folder, so that lookup happens here. The
    // artwork folder is flat, so a name holding "/" is refused there.
    if (auto path = pathFor(name, "png", "images")) return path;
    if (name.empty() || !safeName(name) || name.find('/') != std::string::npos) return std::nullopt;
    const std::filesystem::path path = std::filesystem::path(artworkDir()) / (name + ".png");
    std::error_code error;
    // The error_code form turns a missing or unreadable path into false instead of an exception.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path.string();
}

std::optional<std::string> Bundle::pathFor(const std::string& name, const std::string& type,
                                           const std::string& subdir)
{
    if (name.empty() || !safeName(name) || !safeName(type) || !safeName(subdir)) return std::nullopt;
    // An empty type uses the name as it is; ("emoji", "json", "") tries resources/emoji.json, then
    // artwork/emoji.json.
    std::string file = type.empty() ? name : name + "." + type;
    std::filesystem::path path = std::filesystem::path(resourceDir());
    if (!subdir.empty()) path /= subdir;
    path /= file;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path.string();
    // Files the build draws (an animation) stand beside the drawn pictures.
    if (!subdir.empty()) return std::nullopt;
    path = std::filesystem::path(artworkDir()) / file;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path.string();
}

std::optional<std::string> Bundle::readText(const std::string& name, const std::string& type,
                                            const std::string& subdir)
{
    auto path = pathFor(name, type, subdir);
    if (!path) return std::nullopt;
    // Binary mode returns the bytes unchanged. A file that cannot be opened gives nothing, while
    // an empty file gives an empty string.
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Bundle::version()
{
#ifdef TEACHER_VERSION
    return TEACHER_VERSION;
#else
    return "0";
#endif
}

}  // namespace platform
