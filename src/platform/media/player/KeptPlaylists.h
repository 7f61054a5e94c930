#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

struct AVIOContext;

namespace platform {

// The playlists one open of a lesson reads, each fetched once. An input that turns out to be a
// playlist is read through as it opens, its decoded bytes within a bound, and then serves those
// very bytes from memory to whoever reads it, so no second request can bring other ones. A
// finished playlist, and a master playlist (neither is ever reloaded), is kept by its address
// too: opening that address again is served from what was kept, and the reader's own readings
// (where the lesson's clock restarts, where its segments lie) read the same bytes. A playlist
// that is reloaded (one not finished) is read afresh, and measured, at every fetch.
class KeptPlaylists {
public:
    // One playlist's decoded bytes (some 25,000 segments; a two-hour lesson in 2 s segments takes
    // 150 KB), and all those kept at once (a master and its variants).
    static constexpr int64_t kMostBytes = 1 << 20;
    static constexpr int64_t kMostKeptBytes = 4 * kMostBytes;

    enum class Taken { NotOne, Over, Failed, Served };

    KeptPlaylists() = default;
    ~KeptPlaylists();
    KeptPlaylists(const KeptPlaylists&) = delete;
    KeptPlaylists& operator=(const KeptPlaylists&) = delete;

    // Whether an input starts as a playlist (it is left where it was).
    static bool startsAsPlaylist(AVIOContext* input);
    // An input just opened for that address, at its start. Anything but a playlist is left as
    // it is (NotOne). A playlist is read through: past the bound (Over), or when its reading
    // fails (Failed), it is spent and for the caller to close; otherwise it serves the bytes
    // read from its start again (Served), and they are kept when the playlist is never reloaded
    // and the bytes kept stay within theirs.
    Taken take(AVIOContext* input, const std::string& address);
    // A new input serving the bytes kept for that address (null: none are), which answers for
    // its location as the input they were read from did. Freed by close only.
    AVIOContext* reopen(const std::string& address);
    // Frees an input made by reopen; false for any other.
    bool close(AVIOContext* input);
    // The text kept for that address (empty: none is), and the address its own addresses are
    // made whole against: where it was read from once redirects were followed.
    std::string text(const std::string& address, std::string* base) const;
    // Whether a playlist taken since the last clear listed the address as a key.
    bool isKey(const std::string& address) const;
    // Whether the address was taken since the last clear as a playlist that is reloaded (live).
    bool isReloaded(const std::string& address) const;
    // Lets the kept bytes and keys go (inputs still open serve theirs until closed).
    void clear();

    struct Reader;

private:
    void learnKeys(const std::string& text, const std::string& location);

    struct Kept {
        std::shared_ptr<const std::string> text;
        std::string location;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Kept> kept_;
    int64_t keptBytes_ = 0;
    // The keys the playlists list (their addresses' bytes within the kept playlists' bound).
    std::set<std::string> keys_;
    int64_t keyBytes_ = 0;
    // The addresses of the reloaded playlists (within the kept playlists' bound).
    std::set<std::string> reloaded_;
    int64_t reloadedBytes_ = 0;
    std::set<AVIOContext*> readers_;
};

}  // namespace platform
