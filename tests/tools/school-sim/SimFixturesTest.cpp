/*
 * Tests SimFixtures, which maps a request to a reply read from a data folder, with an optional
 * folder of build-made files behind it. The fixture builds its own temporary data folder for each
 * test; the reply helper builds a new SimFixtures for each call. Tests that rely on state kept
 * between calls keep one instance: the shared file bytes, uploads and comment changes. The last
 * test walks the real sample data and checks that every file address named there is served.
 */
#include "BuildPaths.h"
#include "SimFixtures.h"
#include "SimRequest.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

using schoolsim::SimFixtures;
using schoolsim::SimRequest;

namespace {

// safePath gives the cleaned relative path, or nullopt for any path it refuses.
void checkFixture(const std::string& path, std::optional<std::string> expected)
{
    EXPECT_EQ(SimFixtures::safePath(path), expected) << path;
}

class SimFixturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and the fixture's address together make the folder name differ between
        // test instances and between test runs.
        dir_ = std::filesystem::temp_directory_path() /
               ("sim-fixtures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_ / "webservices");
        std::filesystem::create_directories(dir_ / "files/sub");
        // ${SIM_BASE} is replaced with the base URL given to replyFor, as the "other" case below
        // shows.
        write("webservices/lumo.shtml.json", R"({"which":"plain","at":"${SIM_BASE}"})");
        write("webservices/lumo.shtml.getPicInfo.json", R"({"which":"getPicInfo"})");
        // The length is given because the content holds a NUL byte, which a plain string literal
        // would cut off.
        write("files/sub/a.PNG", std::string("\x89PNG\0\1", 6));
        std::filesystem::create_directories(dir_ / "generated/sub");
        // This file differs from the data folder's a.PNG, so the test of build-made files can show
        // which folder wins.
        write("generated/sub/a.PNG", "made by the build");
        write("generated/sub/b.pdf", "%PDF-1.4");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write(const std::string& name, const std::string& content)
    {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    // method goes into the query fields, not the form fields; each call reads both folders afresh.
    schoolsim::SimReply reply(const std::string& path, const std::string& method = "")
    {
        SimRequest request;
        request.path = path;
        if (!method.empty()) request.queryFields = {{"method", method}};
        return SimFixtures(dir_.string(), (dir_ / "generated").string()).replyFor(request, "http://127.0.0.1:9/");
    }

    // What the answer sends: a served file's shared bytes, or its body.
    static std::string sent(const schoolsim::SimReply& reply) { return reply.file ? *reply.file : reply.body; }

    std::filesystem::path dir_;
};

TEST(SimFixturePaths, StayInsideTheDataFolder)
{
    checkFixture("app/common/school_list.action", "app/common/school_list.action");
    // Leading slashes are dropped; everything after it is refused: empty or root, dot segments,
    // doubled or trailing slashes, spaces, percent escapes and backslashes.
    checkFixture("//app/user/add_feed_back.action", "app/user/add_feed_back.action");
    checkFixture("files/voice/a1b2.amr", "files/voice/a1b2.amr");
    checkFixture("", std::nullopt);
    checkFixture("/", std::nullopt);
    checkFixture("../etc/passwd", std::nullopt);
    checkFixture("files/../../etc/passwd", std::nullopt);
    checkFixture("app/./x.action", std::nullopt);
    checkFixture("app//x.action", std::nullopt);
    checkFixture("app/x.action/", std::nullopt);
    checkFixture("app/x y.action", std::nullopt);
    checkFixture("app/x%2e%2e", std::nullopt);
    checkFixture("app\\..\\x", std::nullopt);
}

TEST_F(SimFixturesTest, MethodFieldChoosesItsOwnFileFirst)
{
    // A method field picks the file named path.method.json; an unknown method, or one that is not
    // a safe name such as "../x", falls back to the plain fixture.
    EXPECT_EQ(reply("webservices/lumo.shtml", "getPicInfo").body, R"({"which":"getPicInfo"})");
    EXPECT_EQ(reply("webservices/lumo.shtml", "other").body, R"({"which":"plain","at":"http://127.0.0.1:9/"})");
    EXPECT_EQ(reply("webservices/lumo.shtml", "../x").body, R"({"which":"plain","at":"http://127.0.0.1:9/"})");
    EXPECT_EQ(reply("webservices/lumo.shtml").status, 200);
}

// Only a 0201 file exists, so 0201 picks it; 0299, or no subSubject at all, falls back to the
// plain file.
TEST_F(SimFixturesTest, SubSubjectFormFieldChoosesItsOwnFileFirst)
{
    std::filesystem::create_directories(dir_ / "app/res");
    write("app/res/get_school_res.action.json", R"({"which":"any"})");
    write("app/res/get_school_res.action.0201.json", R"({"which":"0201"})");
    auto schoolList = [&](std::vector<std::pair<std::string, std::string>> fields) {
        SimRequest request;
        request.path = "app/res/get_school_res.action";
        request.fields = std::move(fields);
        return SimFixtures(dir_.string()).replyFor(request, "http://127.0.0.1:9/").body;
    };
    EXPECT_EQ(schoolList({{"id", "7"}, {"priSubject", "02"}, {"subSubject", "0201"}}), R"({"which":"0201"})");
    EXPECT_EQ(schoolList({{"id", "7"}, {"priSubject", "02"}, {"subSubject", "0299"}}), R"({"which":"any"})");
    EXPECT_EQ(schoolList({{"id", "7"}, {"priSubject", "06"}}), R"({"which":"any"})");
}

TEST_F(SimFixturesTest, StaticFilesAreServedAsTheyAre)
{
    auto png = reply("files/sub/a.PNG");
    EXPECT_EQ(png.status, 200);
    // The upper-case .PNG still maps to image/png, so the extension is matched without regard to
    // case.
    EXPECT_EQ(png.contentType, "image/png");
    EXPECT_EQ(sent(png), std::string("\x89PNG\0\1", 6));
    // A folder is not served, and neither is a path with no file behind it.
    EXPECT_EQ(reply("files/sub").status, 404);
    EXPECT_EQ(reply("files/missing.bin").status, 404);
    EXPECT_EQ(reply("app/none.action").status, 404);
}

TEST_F(SimFixturesTest, FilesTheBuildMadeAreServedWhereTheDataHasNone)
{
    // Where both folders hold the file, the data folder's copy is the one served.
    EXPECT_EQ(sent(reply("files/sub/a.PNG")), std::string("\x89PNG\0\1", 6));
    auto pdf = reply("files/sub/b.pdf");
    EXPECT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.contentType, "application/pdf");
    EXPECT_EQ(sent(pdf), "%PDF-1.4");
    // The build-made folder is reached only through the data paths, never under its own name.
    EXPECT_EQ(reply("generated/sub/b.pdf").status, 404);
    EXPECT_EQ(reply("files/generated/sub/b.pdf").status, 404);
}

// Files are read once and shared by the answers that send them, yet a file written since is
// served as it now is.
TEST_F(SimFixturesTest, AServedFileWrittenSinceIsServedAsItNowIs)
{
    // One instance for the whole test, so the bytes it has read are kept between calls.
    SimFixtures fixtures(dir_.string());
    SimRequest request;
    request.path = "files/sub/a.PNG";
    const auto first = fixtures.replyFor(request, "http://127.0.0.1:9/");
    EXPECT_EQ(sent(first), std::string("\x89PNG\0\1", 6));
    // The second answer points at the same shared bytes, so the file was not read again.
    EXPECT_EQ(fixtures.replyFor(request, "http://127.0.0.1:9/").file, first.file) << "read once";
    write("files/sub/a.PNG", "written again");
    EXPECT_EQ(sent(fixtures.replyFor(request, "http://127.0.0.1:9/")), "written again");
    // Rewriting the file gives later answers new bytes but leaves the bytes an earlier answer
    // holds as they were.
    EXPECT_EQ(sent(first), std::string("\x89PNG\0\1", 6)) << "an answer going out keeps its bytes";
}

TEST_F(SimFixturesTest, PagedListsAnswerThePageAskedFor)
{
    std::filesystem::create_directories(dir_ / "app/my");
    write("app/my/list.action.json", R"({"STATUS":0,"ERRMSG":"","result":[1,2,3,4,5,6,7,8,9,10,11,12,13]})");
    write("app/my/one.action.json", R"({"STATUS":0,"ERRMSG":"","result":{"id":1}})");
    SimFixtures fixtures(dir_.string());
    auto page = [&](const std::string& path, schoolsim::SimFields fields) {
        SimRequest request;
        request.path = path;
        request.fields = std::move(fields);
        return platform::JsonCodec::parse(fixtures.replyFor(request, "http://127.0.0.1:9/").body);
    };
    struct Case {
        const char* offset;
        const char* size;
        std::string result;   // the `result` as JSON; "" for STATUS 2
    } cases[] = {
        {"0", "10", "[1,2,3,4,5,6,7,8,9,10]"},
        {"10", "10", "[11,12,13]"},
        {"13", "10", ""},
        {"20", "10", ""},
        {"x", "10", "[1,2,3,4,5,6,7,8,9,10,11,12,13]"},   // not a page request: all of it
        {"0", "0", "[1,2,3,4,5,6,7,8,9,10,11,12,13]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + "/" + c.size);
        platform::Value body = page("app/my/list.action", {{"pageOffset", c.offset}, {"pageSize", c.size}});
        if (c.result.empty()) {
            EXPECT_EQ(body["STATUS"].toInt(), 2);
            EXPECT_FALSE(body.has("result"));
        } else {
            EXPECT_EQ(body["STATUS"].toInt(), 0);
            EXPECT_EQ(platform::JsonCodec::serialize(body["result"]), c.result);
        }
    }
    // A reply whose result is no list passes as it is.
    EXPECT_EQ(page("app/my/one.action", {{"pageOffset", "10"}, {"pageSize", "10"}})["result"]["id"].toInt(), 1);
}

TEST_F(SimFixturesTest, UploadedPicturesAreServedBackUnderTheirUrl)
{
    SimFixtures fixtures(dir_.string());
    auto upload = [&](const std::string& bytes) {
        SimRequest request;
        request.path = "app/common/upload_pic.action";
        // A part named file with its own content type; the stored picture is served back with that
        // type.
        request.files.push_back({"file", "pic.jpg", "image/jpeg", bytes});
        return platform::JsonCodec::parse(fixtures.replyFor(request, "http://127.0.0.1:9/").body);
    };
    platform::Value first = upload("\xFF\xD8jpeg one");
    platform::Value second = upload(std::string("\x89PNG two", 8));
    ASSERT_EQ(first["STATUS"].toInt(), 0);
    const std::string id = first["result"]["id"].toText(), url = first["result"]["url"].toText();
    EXPECT_NE(id, second["result"]["id"].toText());
    // The URL is built on the base given to replyFor, under files/uploads/.
    ASSERT_EQ(url.rfind("http://127.0.0.1:9/files/uploads/", 0), 0u) << url;
    SimRequest fetch;
    // Dropping the base leaves the request path the simulator serves the upload under.
    fetch.path = url.substr(std::string("http://127.0.0.1:9/").size());
    schoolsim::SimReply served = fixtures.replyFor(fetch, "http://127.0.0.1:9/");
    EXPECT_EQ(served.status, 200);
    // Uploads are answered with their body, unlike data-folder files, whose bytes come back
    // shared.
    EXPECT_EQ(served.body, "\xFF\xD8jpeg one");
    EXPECT_EQ(served.contentType, "image/jpeg");
    fetch.path = "files/uploads/none.jpg";
    EXPECT_EQ(fixtures.replyFor(fetch, "http://127.0.0.1:9/").status, 404);
    // An upload without a picture is refused.
    EXPECT_EQ(upload("")["STATUS"].toInt(), 1);
}

// A public-account message's comments are its fixture's, and what users add or delete changes
// them for the simulator's run; a message without a fixture has none.
TEST_F(SimFixturesTest, MessageCommentsStartAsTheirFixtureAndFollowChanges)
{
    std::filesystem::create_directories(dir_ / "app/publicorg");
    // The message id, 109, is in the file name, so only that message starts with comments.
    write("app/publicorg/get_public_org_comment_list.action.109.json",
          R"({"STATUS":0,"result":[{"id":10900,"content":"太棒了","userPicUrl":"${SIM_BASE}a.png"},)"
          R"({"id":10901,"content":"报名+1"}]})");
    SimFixtures fixtures(dir_.string());
    auto send = [&](const std::string& path, schoolsim::SimFields fields) {
        SimRequest request;
        request.path = path;
        request.fields = std::move(fields);
        return platform::JsonCodec::parse(fixtures.replyFor(request, "http://127.0.0.1:9/").body);
    };
    auto contents = [&](const std::string& messageId) {
        platform::Value body = send("app/publicorg/get_public_org_comment_list.action",
                                    {{"publicOrgMsgId", messageId}, {"pageOffset", "0"}, {"pageSize", "10"}});
        EXPECT_EQ(body["STATUS"].toInt(), 0);
        std::vector<std::string> texts;
        for (const platform::Value& row : body["result"].elements()) texts.push_back(row["content"].toText());
        return texts;
    };
    EXPECT_EQ(contents("109"), (std::vector<std::string>{"太棒了", "报名+1"}));
    // Without paging fields the list still comes back, with ${SIM_BASE} in the picture URL
    // replaced by the base.
    EXPECT_EQ(send("app/publicorg/get_public_org_comment_list.action", {{"publicOrgMsgId", "109"}})["result"][0]
                  ["userPicUrl"].toText(),
              "http://127.0.0.1:9/a.png");
    // A message with no fixture answers STATUS 0 with an empty list.
    EXPECT_EQ(contents("101"), std::vector<std::string>{});
    send("app/publicorg/add_public_org_msg_comment.action", {{"id", "7"}, {"publicOrgMsgId", "109"}, {"content", "好"}});
    send("app/publicorg/del_public_org_comment.action", {{"publicOrgCommentId", "10900"}});
    // The added comment goes to the end and the deleted one, picked by its comment id, is gone.
    EXPECT_EQ(contents("109"), (std::vector<std::string>{"报名+1", "好"}));
}

}  // namespace

// Every file the sample school's data points at is one the simulator serves: a resource, a
// picture or a clip named there never ends in a failed download in the demo.
TEST(SampleSchoolFiles, EveryFileAddressInTheDataIsServed)
{
    const SimFixtures fixtures(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR);
    // Captures the path after ${SIM_BASE} that starts with files/ and runs until a quote,
    // whitespace, angle bracket, parenthesis, ?, # or backtick.
    const std::regex address(R"(\$\{SIM_BASE\}(files/[^"'\s<>()?#`]+))");
    size_t checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SCHOOL_SIM_DATA_DIR)) {
        // Files over 1 MiB are skipped rather than read into memory.
        if (!entry.is_regular_file() || entry.file_size() > (1u << 20)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), address); it != std::sregex_iterator(); ++it) {
            SimRequest request;
            request.path = (*it)[1].str();
            const auto reply = fixtures.replyFor(request, "http://127.0.0.1:9/");
            EXPECT_EQ(reply.status, 200) << request.path << " in " << entry.path().filename().string();
            ++checked;
        }
    }
    // The checks must find more than 40 addresses, so a pattern that matched nothing could not
    // pass with no checks run.
    EXPECT_GT(checked, 40u) << "the data names its files";
}
