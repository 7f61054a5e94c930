#pragma once

#include <string>

namespace platform {

// The application's data folder and the fixed layout inside it: Documents/ (the local
// databases, recordings), Library/Caches/ (files that may be thrown away) and
// Library/Preferences/ (the user-defaults file). The folder holds the session token, so it
// is kept readable by the user alone.
class AppPaths {
public:
    // $XDG_DATA_HOME/teacher-client, else ~/.local/share/teacher-client.
    static std::string defaultDataDir();

    // Points the application at dataDir (made absolute), creating it and its sub-folders.
    // Called once at start; tests call it again with a temporary folder. On failure nothing
    // changes and error says why.
    static bool configure(const std::string& dataDir, std::string* error = nullptr);
    static bool isConfigured();

    // Before configure() these configure the default folder.
    static std::string dataDir();
    static std::string documentsDir();
    static std::string libraryDir();
    static std::string cachesDir();
    static std::string userDefaultsPath();
};

}  // namespace platform
