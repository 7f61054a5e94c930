#pragma once

#include <optional>
#include <string>

namespace platform {

// The application's read-only resources (resources/ of the source tree unless set): images,
// the emoji table, layout templates. Names come from the code, never from outside input;
// a name reaching outside the folder is refused all the same.
class Bundle {
public:
    static std::string resourceDir();
    static void setResourceDir(std::string dir);

    // The pictures drawn while the project builds (the build tree's artwork/images unless set,
    // or TEACHER_ARTWORK in the environment); images are looked for there after the resource
    // folder's own "images".
    static std::string artworkDir();
    static void setArtworkDir(std::string dir);
    // The path of an image file (<name>.png, "@2x" included in the name) in the resource
    // folder's images or else among the drawn pictures, if it exists.
    static std::optional<std::string> imagePath(const std::string& name);

    // The path of <subdir>/<name>.<type> if that file exists; without a subfolder, a file the
    // build drew (among the drawn pictures) counts too.
    static std::optional<std::string> pathFor(const std::string& name, const std::string& type,
                                              const std::string& subdir = "");
    static std::optional<std::string> readText(const std::string& name, const std::string& type,
                                               const std::string& subdir = "");
    // The build version ("CFBundleVersion").
    static std::string version();
};

}  // namespace platform
