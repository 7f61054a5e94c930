// https media is opened only from a server whose certificate the system trusts for its host:
// a self-signed server on loopback (openssl's own test server, serving the sample clips) fails.
#include "platform/media/player/MediaDecoder.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/media/player/SampleMedia.h"
#include "support/ChildProcess.h"
#include "support/SelfSignedCertificate.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace platform;

namespace {

// The loopback port an openssl server started on "-accept 127.0.0.1:0" took and keeps, read
// from the line it prints once it listens; 0 when that line never came.
int acceptedPort(ChildProcess& server)
{
    static const std::string kListening = "ACCEPT 127.0.0.1:";
    if (!server.waitForLine(kListening)) return 0;
    const size_t at = server.output().find(kListening);
    return std::atoi(server.output().c_str() + at + kListening.size());
}

size_t countBytes(char*, size_t size, size_t count, void* total)
{
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

// The bytes a client that checks nothing gets from the address.
size_t fetchUnchecked(const std::string& address)
{
    size_t total = 0;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &countBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &total);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK || result == CURLE_RECV_ERROR ? total : 0;
}

TEST(MediaDecoderTlsTest, ASelfSignedHttpsServerFailsToOpen)
{
    std::string dir;
    makeSelfSignedCertificate(&dir);
    if (HasFatalFailure()) return;

    const std::string clips = std::filesystem::path(sampleMedia("sync.mp4")).parent_path().string();
    // -WWW serves files below the folder it runs in.
    ChildProcess server({"/bin/sh", "-c",
                         "cd '" + clips + "' && exec openssl s_server -accept 127.0.0.1:0 -cert " + dir +
                             "/cert.pem -key " + dir + "/key.pem -WWW"});
    const int port = acceptedPort(server);
    ASSERT_GT(port, 0) << server.output();
    const std::string address = "https://127.0.0.1:" + std::to_string(port) + "/sync.mp4";
    ASSERT_GT(fetchUnchecked(address), 10000u) << "the server serves the clip to a client that checks nothing";

    MediaDecoder decoder;
    std::string error;
    EXPECT_FALSE(decoder.openFile(address, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decoder.validVideo() || decoder.validAudio());
    std::filesystem::remove_all(dir);
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The http layer under the player follows redirects by itself: an https address redirected to
// plain http is refused, as the application's own requests refuse it, while one redirected to
// another https address plays.
TEST(MediaDecoderTlsTest, AnHttpsAddressRedirectedToPlainHttpFailsToOpen)
{
    std::string dir;
    makeSelfSignedCertificate(&dir);
    if (HasFatalFailure()) return;

    schoolsim::SchoolSim sim;
    ASSERT_TRUE(sim.start());
    // -HTTP sends each file, read when it is asked for, as the whole reply, its status line and
    // headers included.
    ChildProcess server({"/bin/sh", "-c",
                         "cd '" + dir + "' && exec openssl s_server -accept 127.0.0.1:0 -cert cert.pem -key key.pem -HTTP"});
    const int port = acceptedPort(server);
    ASSERT_GT(port, 0) << server.output();
    const std::string secure = "https://127.0.0.1:" + std::to_string(port) + "/";
    const std::string clip = fileBytes(sampleMedia("sync.mp4"));
    ASSERT_GT(clip.size(), 10000u);
    writeFile(dir + "/clip", "HTTP/1.0 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                                 std::to_string(clip.size()) + "\r\n\r\n" + clip);
    writeFile(dir + "/secure", "HTTP/1.0 302 Found\r\nLocation: " + secure + "clip\r\nContent-Length: 0\r\n\r\n");
    writeFile(dir + "/plain", "HTTP/1.0 302 Found\r\nLocation: " + sim.baseUrl() +
                                  "files/media/lesson-teacher.mp4\r\nContent-Length: 0\r\n\r\n");
    ASSERT_GT(fetchUnchecked(sim.baseUrl() + "files/media/lesson-teacher.mp4"), 10000u)
        << "the plain address serves a clip";

    MediaDecoder::trustCertificatesForTest(dir + "/cert.pem");
    struct Case {
        const char* path;
        bool opens;
    };
    for (const Case& c : {Case{"secure", true}, Case{"plain", false}}) {
        SCOPED_TRACE(c.path);
        MediaDecoder decoder;
        std::string error;
        EXPECT_EQ(decoder.openFile(secure + c.path, &error), c.opens) << error;
        EXPECT_EQ(decoder.validVideo(), c.opens);
    }
    MediaDecoder::trustCertificatesForTest("");
    sim.stop();
    std::filesystem::remove_all(dir);
}

// A trusted https server that answers with what is no media: the open fails (the input it opened
// is closed as the failure ends, the redirect watch leaving it alone) and nothing else happens.
TEST(MediaDecoderTlsTest, AnHttpsAddressOfNoMediaFailsToOpen)
{
    std::string dir;
    makeSelfSignedCertificate(&dir);
    if (HasFatalFailure()) return;
    const std::string text(20000, 'x');
    writeFile(dir + "/text", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(text.size()) + "\r\n\r\n" + text);
    ChildProcess server({"/bin/sh", "-c",
                         "cd '" + dir + "' && exec openssl s_server -accept 127.0.0.1:0 -cert cert.pem -key key.pem -HTTP"});
    const int port = acceptedPort(server);
    ASSERT_GT(port, 0) << server.output();
    MediaDecoder::trustCertificatesForTest(dir + "/cert.pem");
    MediaDecoder decoder;
    std::string error;
    EXPECT_FALSE(decoder.openFile("https://127.0.0.1:" + std::to_string(port) + "/text", &error));
    EXPECT_FALSE(error.empty());
    MediaDecoder::trustCertificatesForTest("");
    std::filesystem::remove_all(dir);
}

// The packets of the input, read through to its end.
size_t packetsReadThrough(MediaDecoder& decoder)
{
    size_t packets = 0;
    PacketQueue::Entry entry;
    for (MediaDecoder::ReadResult read; (read = decoder.readPacket(&entry)) != MediaDecoder::ReadResult::End;)
        packets += read == MediaDecoder::ReadResult::Packet;
    return packets;
}

// An HLS lesson of fMP4 segments, 30 s in 8 (the sample's, in clear or AES-128 encrypted with the
// key on the server), its playlist, init section, key and segments on a plain server but its
// third segment on an https one that redirects it: to plain http that segment is refused, encrypted
// or not (the http layer has followed the redirect, but not a byte of the answer reaches the
// demuxer), and the lesson reads on without its 4 s; to another https address it reads whole.
// (The https server serves one connection at a time: the playlist stays open meanwhile.)
TEST(MediaDecoderTlsTest, AnHlsSegmentRedirectedToPlainHttpIsRefusedEncryptedOrNot)
{
    std::string dir;
    makeSelfSignedCertificate(&dir);
    if (HasFatalFailure()) return;
    schoolsim::SchoolSim sim;
    ASSERT_TRUE(sim.start());
    // The server reads each file when it is asked for, so the files naming its port come after it.
    ChildProcess server({"/bin/sh", "-c",
                         "cd '" + dir + "' && exec openssl s_server -accept 127.0.0.1:0 -cert cert.pem -key key.pem -HTTP"});
    const int port = acceptedPort(server);
    ASSERT_GT(port, 0) << server.output();
    const std::string secure = "https://127.0.0.1:" + std::to_string(port) + "/";
    struct Case {
        const char* lesson;
        bool toPlain;
    };
    const std::vector<Case> cases{{"hls-fmp4", true}, {"hls-fmp4-keyed", true}, {"hls-fmp4-keyed", false}};
    for (size_t c = 0; c < cases.size(); ++c) {
        // Segments are taken by their addresses' extensions.
        const std::string name = "case-" + std::to_string(c) + ".m4s";
        const std::string folder = std::string("files/media/") + cases[c].lesson + "/";
        const std::string segment = fileBytes(sampleMedia(std::string(cases[c].lesson) + "/clip-2.m4s"));
        writeFile(dir + "/moved-" + name, "HTTP/1.0 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                                                   std::to_string(segment.size()) + "\r\n\r\n" + segment);
        const std::string moved = cases[c].toPlain ? sim.baseUrl() + folder + "clip-2.m4s" : secure + "moved-" + name;
        writeFile(dir + "/" + name, "HTTP/1.0 302 Found\r\nLocation: " + moved + "\r\nContent-Length: 0\r\n\r\n");
        std::string playlist = fileBytes(sampleMedia(std::string(cases[c].lesson) + "/clip.m3u8"));
        const size_t at = playlist.find("\nclip-2.m4s\n");
        ASSERT_NE(at, std::string::npos);
        playlist.replace(at + 1, std::strlen("clip-2.m4s"), secure + name);
        sim.http().script(folder + "case-" + std::to_string(c) + ".m3u8",
                          schoolsim::SimScript::replyWith(
                              schoolsim::SimReply::text(playlist, "application/vnd.apple.mpegurl"))
                              .always());
    }
    MediaDecoder::trustCertificatesForTest(dir + "/cert.pem");
    size_t whole = 0;
    {
        MediaDecoder decoder;
        ASSERT_TRUE(decoder.openFile(sampleMedia("hls-fmp4/clip.m3u8")));
        whole = packetsReadThrough(decoder);
    }
    ASSERT_GT(whole, 750u) << "30 s of pictures at 25 a second, and the sound";
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(std::string(cases[c].lesson) + (cases[c].toPlain ? " to plain http" : " to https"));
        const std::string folder = std::string("files/media/") + cases[c].lesson + "/";
        MediaDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.openFile(sim.baseUrl() + folder + "case-" + std::to_string(c) + ".m3u8", &error)) << error;
        ASSERT_TRUE(decoder.validVideo());
        const size_t read = packetsReadThrough(decoder);
        if (cases[c].toPlain)
            EXPECT_NEAR(static_cast<double>(read), whole * 26.0 / 30, whole * 0.03) << "all but the 4 s refused";
        else
            EXPECT_EQ(read, whole);
    }
    MediaDecoder::trustCertificatesForTest("");
    sim.stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
