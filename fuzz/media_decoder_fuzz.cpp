// A downloaded media file as a player pane opens it (local files only reach the file protocol):
// opened, and its first second decoded into frames of both formats a pane asks for.
#include "FuzzEnvironment.h"

#include "platform/media/MediaDecoder.h"
#include "platform/media/MovieFrame.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        FuzzEnvironment::shared().writeInput(std::string_view(reinterpret_cast<const char*>(data), size), "input");
    platform::MediaDecoder decoder;
    decoder.setCodecThreads(1);
    decoder.setAudioFormat(44100, 2);
    if (decoder.openFile(path)) {
        decoder.setupVideoFrameFormat(size % 2 ? platform::VideoFrameFormat::YUV : platform::VideoFrameFormat::RGB);
        (void)decoder.decodeFrames(1.0);
        decoder.seek(0);
        (void)decoder.decodeFrames(0);
    }
    decoder.closeFile();
    return 0;
}
