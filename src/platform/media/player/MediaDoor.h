#pragma once

#include "platform/media/player/KeptPlaylists.h"

#include <atomic>
#include <memory>
#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVInputFormat;
struct AVIOContext;

namespace platform {

class HlsRestarts;

// The one door every input of a reader goes through: the open's, the look's beside playback, a
// seek's reopening and an encrypted segment's keys. Each input is opened by FFmpeg's own opener
// within the open's bounds (how many inputs an open makes, a playlist's bytes, read once and kept),
// with the network's options, and refused where a redirect leaves https; a network input's dropped
// transfer is taken up by the door, each request counted as the input's own (the lesson's own
// input's too); the segments of an HLS lesson whose clock restarts are wrapped to move it on.
class MediaDoor {
public:
    // Redirects and HLS segments may go through these; "tcp" and "tls" only beneath an http(s)
    // address, never as its own scheme. Encrypted segments are decrypted by us (DecryptingInput).
    static constexpr const char* kNetworkProtocols = "http,https,tcp,tls";
    static constexpr const char* kLocalProtocols = "file";

    // interrupt: the reading's own interruption test, given to every input the door opens for it.
    MediaDoor(int (*interrupt)(void*), void* interruptOpaque);
    ~MediaDoor();
    MediaDoor(const MediaDoor&) = delete;
    MediaDoor& operator=(const MediaDoor&) = delete;

    static std::string schemeOf(const std::string& path);
    static bool isNetworkPath(const std::string& path);
    static void trustCertificatesForTest(const std::string& caFile);
    static void setNetworkOptions(AVDictionary** options);
    // An https input whose location went to another scheme (a redirect the layer followed).
    static bool leftHttps(const char* url, AVIOContext* input);
    static void closeMeasured(AVIOContext** input);

    // A fresh open: what the last one learnt and kept is forgotten.
    void beginOpen();
    // An input opened through the door and within the open's bounds, its header read (the format
    // given, else probed); null when it cannot be. network: the reader's address is. Closed by
    // closeInput only: the context's own input is the door's.
    AVFormatContext* openInput(const std::string& url, const AVInputFormat* kind, const char* protocols, bool network);
    void closeInput(AVFormatContext** format);
    // The lesson opened from a playlist of ours (a data address only the door lets through).
    AVFormatContext* openOwnPlaylist(const std::string& text, bool network);
    // The context's inputs are opened and closed through the door from here on.
    void admit(AVFormatContext* format);
    // The counted part of an open (its stream information read): inputs past the bound fail it.
    void setInOpen(bool on) { inOpen_ = on; }
    bool overBounds() const { return overBounds_; }
    // The open input of an https lesson is watched by the interruption test from here on.
    void watchRedirects(AVFormatContext* format, const std::string& path);
    void forgetWatched() { secureInput_ = nullptr; }
    bool redirectedToPlainHttp() const;
    void clearPlaylists() { playlists_.clear(); }

    // The look's context: its inputs are counted and refused as its own.
    void setLookContext(AVFormatContext* format) { lookContext_ = format; }
    bool lookRefused() const { return lookRefused_; }
    void clearLookRefusal() { lookRefused_ = false; }

    KeptPlaylists& playlists() { return playlists_; }
    HlsRestarts& restarts() { return *restarts_; }
    const HlsRestarts& restarts() const { return *restarts_; }

private:
    static int openThunk(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options);
    int openWithinBounds(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options);
    int openOne(AVFormatContext* format, AVIOContext** input, const char* url, int flags, AVDictionary** options,
                bool* atStart);
    int openDecrypted(AVFormatContext* format, AVIOContext** input, const std::string& inner, int flags,
                      AVDictionary** options);
    static int closeThunk(AVFormatContext* format, AVIOContext* input);
    AVIOContext* openOwn(AVFormatContext* format, const std::string& url, AVDictionary** options);
    void closeOwn(AVIOContext* input);
    AVIOContext* unwrapped(AVIOContext* input);
    AVIOContext* resumable(AVFormatContext* format, AVIOContext* opened, const char* url, int64_t offset,
                           std::shared_ptr<AVDictionary> asked, bool look);
    bool mayAsk(bool look);
    void countReload(bool answered, int opened);
    int refuseOpen(bool look = false);

    int (*interrupt_)(void*);
    void* interruptOpaque_;
    // An https input, its http layer watched for a redirect to plain http.
    AVFormatContext* secureInput_ = nullptr;
    // FFmpeg's own opener, which ours goes through; the open under way, the inputs it has
    // opened (playlists, segments), and whether it went past its bounds (everything stops).
    int (*libraryOpen_)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int (*libraryClose_)(AVFormatContext*, AVIOContext*) = nullptr;
    // An HLS lesson whose clock restarts: its later parts' segments are read with their clock moved on.
    std::unique_ptr<HlsRestarts> restarts_;
    // The playlist a seek opens the lesson with (a data address).
    std::string ownPlaylist_;
    // The playlists the open read, each once, read again from here.
    KeptPlaylists playlists_;
    std::atomic<bool> inOpen_{false};
    std::atomic<int> opensInOpen_{0};
    std::atomic<bool> overBounds_{false};
    // Fetches of reloaded playlists that failed since the last that did not.
    std::atomic<int> failedReloads_{0};
    // The look's own context while it reads (its opens are told apart by the context), and
    // whether one was refused.
    std::atomic<AVFormatContext*> lookContext_{nullptr};
    std::atomic<bool> lookRefused_{false};
};

}  // namespace platform
