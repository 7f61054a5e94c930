#pragma once

#include "platform/base/AppPaths.h"
#include "platform/base/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// What every fuzz target runs in: a data folder of its own under the temporary folder (gone
// at exit), the main run loop on its test clock, and any web fetch that slipped through sent
// to a closed loopback port instead of leaving the machine.
class FuzzEnvironment {
public:
    static FuzzEnvironment& shared()
    {
        static FuzzEnvironment environment;
        return environment;
    }

    const std::string& folder() const { return folder_; }

    // Writes the bytes to a file of the folder and returns its path (the same path each call).
    std::string writeInput(std::string_view bytes, const std::string& name)
    {
        std::string path = folder_ + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) std::abort();
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
        std::fclose(file);
        return path;
    }

    // Drops whatever an input left pending on the loop: each input starts from a clean loop.
    static void resetLoop() { platform::RunLoop::main().reset(true); }

private:
    FuzzEnvironment()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/teacher-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        if (!platform::AppPaths::configure(folder_ + "/data")) std::abort();
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            setenv(name, "http://127.0.0.1:9", 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        resetLoop();
    }
    ~FuzzEnvironment()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_;
};
