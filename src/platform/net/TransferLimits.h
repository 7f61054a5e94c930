#pragma once

#include "platform/base/PixelLimits.h"

#include <cstddef>

namespace platform {

// What one transfer may cost at most, by kind: a reply longer than its kind's ceiling ends the
// transfer as a transport failure, and no attempt outlasts its deadline. Servers, public
// accounts and links decide what they send; without these an endless reply grows the program
// until the system ends it, and a trickle of bytes keeps a request open for ever.
struct TransferLimits {
    static constexpr size_t kMegabyte = 1024 * 1024;
    // Replies read as JSON: the largest real one (a page of the feed, a poll of chats) is well
    // under a megabyte, and a reply is parsed whole into memory.
    static constexpr size_t kJsonReplyBytes = 16 * kMegabyte;
    // Web pages and their stylesheets, held whole while the page is built.
    static constexpr size_t kPageBytes = 8 * kMegabyte;
    // Remote pictures, as many bytes as a picture file read from a folder.
    static constexpr size_t kPictureBytes = kMaxPictureBytes;
    // Courseware downloads go to a file, not memory: the ceiling only keeps the disk.
    static constexpr size_t kDownloadBytes = 512 * kMegabyte;
    // Voice clips (AMR, a few kilobytes a minute), fetched while the screen waits.
    static constexpr size_t kVoiceClipBytes = 4 * kMegabyte;

    // An attempt may last this many times its time-out without progress, however steadily
    // bytes keep coming; past it, it ends as a time-out does.
    static constexpr int kDeadlineFactor = 4;
};

}  // namespace platform
