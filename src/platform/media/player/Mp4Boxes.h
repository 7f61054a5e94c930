#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace platform {

// A fragmented MP4 stream read box by box as its bytes come: the movie box (moov) and each
// fragment's box (moof) are held until whole and handed to their callbacks, which may change the
// fragment's bytes but not its size; every other box passes as it comes.
class Mp4Boxes {
public:
    using Whole = std::function<void(std::string& box)>;
    Mp4Boxes(Whole onMovie, Whole onFragment) : onMovie_(std::move(onMovie)), onFragment_(std::move(onFragment)) {}

    // Takes the bytes read and appends those ready to go on to out.
    void feed(const uint8_t* data, size_t size, std::string* out);
    // The stream has ended: a box cut short goes on as it came.
    void finish(std::string* out);

    // The timescale of each track (by its id) a movie box declares, and its handler ("vide", "soun").
    static std::map<uint32_t, uint32_t> timescales(const std::string& moov);
    static std::map<uint32_t, std::string> handlers(const std::string& moov);
    // The decoder's setup of the movie box's first picture track (the contents of its first sample
    // description's avcC or hvcC box: its parameter sets); empty when it has none.
    static std::string pictureSetup(const std::string& moov);
    // Gives each track of a movie box the timescale asked for it (0: its own): its media header's
    // timescale and duration, its edit list's media times and its fragments' default sample
    // duration are written in it.
    static void retimeMovie(std::string& moov, const std::function<uint32_t(uint32_t track)>& timescaleFor);
    // Calls move with each track fragment's track id and decode time (tfdt) in the fragment box,
    // and writes back what it returns (where the field's width holds it). With scale, the
    // fragment's durations (its default one and its samples') and its samples' composition offsets
    // are multiplied by the track's factor too: times read in another timescale than their own.
    using Move = std::function<uint64_t(uint32_t track, uint64_t time)>;
    using Scale = std::function<double(uint32_t track)>;
    static void retime(std::string& moof, const Move& move, const Scale& scale = nullptr);

private:
    Whole onMovie_;
    Whole onFragment_;
    std::string head_;    // the header of the box coming, until whole
    std::string held_;    // a movie or fragment box being gathered
    uint64_t heldSize_ = 0;
    uint64_t passing_ = 0;   // bytes of the box under way that pass as they come
    bool toTheEnd_ = false;   // a box that lasts to the end of the stream
};

}  // namespace platform
