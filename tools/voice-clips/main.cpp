// Writes the sample voice clips that school-sim serves under files/voice/: the voice-like
// signal at a few pitches and lengths, encoded by the application's own codec.
#include "platform/media/audio/AmrCodec.h"
#include "platform/base/FileIo.h"

#include "VoiceSignal.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: voice-clips OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string error;
    if (!platform::FileIo::makeFolder(folder, &error)) {
        std::fprintf(stderr, "voice-clips: %s: %s\n", folder.c_str(), error.c_str());
        return 1;
    }
    const struct {
        const char* name;
        int seconds;
        double pitch;
    } clips[] = {{"clip-3s.amr", 3, 110.0}, {"clip-5s.amr", 5, 180.0}, {"clip-12s.amr", 12, 140.0}};
    for (const auto& clip : clips) {
        const auto pcm = voiceSignal(static_cast<size_t>(clip.seconds) * 8000, clip.pitch);
        const std::string amr =
            pcmDataToAmrData(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * 2, 1, 16);
        const std::string path = folder + "/" + clip.name;
        if (!platform::FileIo::writeAtomically(path, amr, false, &error)) {
            std::fprintf(stderr, "voice-clips: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
