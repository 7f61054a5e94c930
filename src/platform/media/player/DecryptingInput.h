#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVAES;
struct AVDictionary;
struct AVIOContext;

namespace platform {

// An HLS segment encrypted whole with AES-128 (CBC, PKCS#7 padding), read from the input opened
// for its own address and decrypted here. The HLS reader asks for such a segment as
// "crypto+ADDRESS" (or "crypto:PATH"), with the key it fetched and the segment's IV (the
// playlist's, else its sequence number) as options; the library's own decrypting layer would open
// the address behind our opener, its redirects, counts and bounds unchecked.
//
// Used on the thread that drives the reader.
class DecryptingInput {
public:
    static constexpr int kKeyBytes = 16;

    // The address inside an encrypted segment's (empty: not one).
    static std::string innerAddress(const char* url);
    // The key and IV an open was asked with (each 16 bytes in hex), taken out of the options; false
    // when either is missing or malformed.
    static bool takeKeys(AVDictionary** options, uint8_t key[kKeyBytes], uint8_t iv[kKeyBytes]);
    // The segment's bytes read from the encrypted input where it stands, at most `length` of them
    // (-1: to its end), standing at `offset` (the segment's place in its file). Takes the input;
    // null, the input left to the caller, when it cannot be made.
    static AVIOContext* wrap(AVIOContext* encrypted, const uint8_t key[kKeyBytes], const uint8_t iv[kKeyBytes],
                             int64_t offset, int64_t length);
    // A context made here: frees it and hands back the input it read; null for any other context.
    static AVIOContext* unwrap(AVIOContext* context);

private:
    DecryptingInput(AVIOContext* encrypted, int64_t length);
    ~DecryptingInput();
    DecryptingInput(const DecryptingInput&) = delete;
    DecryptingInput& operator=(const DecryptingInput&) = delete;

    static int readThunk(void* opaque, uint8_t* buffer, int size);
    static int64_t seekThunk(void* opaque, int64_t offset, int whence);
    int read(uint8_t* buffer, int size);
    int fill();
    int finish();
    int refuse();
    void decrypt(size_t bytes);

    AVIOContext* encrypted_;
    AVIOContext* context_ = nullptr;
    AVAES* aes_ = nullptr;
    uint8_t iv_[kKeyBytes] = {};
    int64_t start_ = 0;   // where the segment starts in the encrypted input
    int64_t length_;
    int64_t left_;   // bytes of the encrypted input still to be read
    std::vector<uint8_t> cipher_;   // read, not yet decrypted: the last block at least, held for its padding
    std::vector<uint8_t> plain_;
    size_t served_ = 0;
    bool ended_ = false;
};

}  // namespace platform
