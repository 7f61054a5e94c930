#include "SimFixtures.h"
#include "SimRequest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using schoolsim::SimFixtures;
using schoolsim::SimRequest;

namespace {

void check(const std::string& path, std::optional<std::string> expected)
{
    EXPECT_EQ(SimFixtures::safePath(path), expected) << path;
}

class SimFixturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("sim-fixtures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_ / "webservices");
        std::filesystem::create_directories(dir_ / "files/sub");
        write("webservices/lumo.shtml.json", R"({"which":"plain","at":"${SIM_BASE}"})");
        write("webservices/lumo.shtml.getPicInfo.json", R"({"which":"getPicInfo"})");
        write("files/sub/a.PNG", std::string("\x89PNG\0\1", 6));
        std::filesystem::create_directories(dir_ / "generated/sub");
        write("generated/sub/a.PNG", "made by the build");
        write("generated/sub/b.pdf", "%PDF-1.4");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write(const std::string& name, const std::string& content)
    {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    schoolsim::SimReply reply(const std::string& path, const std::string& method = "")
    {
        SimRequest request;
        request.path = path;
        if (!method.empty()) request.queryFields = {{"method", method}};
        return SimFixtures(dir_.string(), (dir_ / "generated").string()).replyFor(request, "http://127.0.0.1:9/");
    }

    std::filesystem::path dir_;
};

}  // namespace

TEST(SimFixturePaths, StayInsideTheDataFolder)
{
    check("app/common/school_list.action", "app/common/school_list.action");
    check("//app/user/add_feed_back.action", "app/user/add_feed_back.action");
    check("files/voice/a1b2.amr", "files/voice/a1b2.amr");
    check("", std::nullopt);
    check("/", std::nullopt);
    check("../etc/passwd", std::nullopt);
    check("files/../../etc/passwd", std::nullopt);
    check("app/./x.action", std::nullopt);
    check("app//x.action", std::nullopt);
    check("app/x.action/", std::nullopt);
    check("app/x y.action", std::nullopt);
    check("app/x%2e%2e", std::nullopt);
    check("app\\..\\x", std::nullopt);
}

TEST_F(SimFixturesTest, MethodFieldChoosesItsOwnFileFirst)
{
    EXPECT_EQ(reply("webservices/lumo.shtml", "getPicInfo").body, R"({"which":"getPicInfo"})");
    EXPECT_EQ(reply("webservices/lumo.shtml", "other").body, R"({"which":"plain","at":"http://127.0.0.1:9/"})");
    EXPECT_EQ(reply("webservices/lumo.shtml", "../x").body, R"({"which":"plain","at":"http://127.0.0.1:9/"})");
    EXPECT_EQ(reply("webservices/lumo.shtml").status, 200);
}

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
    EXPECT_EQ(png.contentType, "image/png");
    EXPECT_EQ(png.body, std::string("\x89PNG\0\1", 6));
    EXPECT_EQ(reply("files/sub").status, 404);
    EXPECT_EQ(reply("files/missing.bin").status, 404);
    EXPECT_EQ(reply("app/none.action").status, 404);
}

TEST_F(SimFixturesTest, FilesTheBuildMadeAreServedWhereTheDataHasNone)
{
    EXPECT_EQ(reply("files/sub/a.PNG").body, std::string("\x89PNG\0\1", 6));
    auto pdf = reply("files/sub/b.pdf");
    EXPECT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.contentType, "application/pdf");
    EXPECT_EQ(pdf.body, "%PDF-1.4");
    EXPECT_EQ(reply("generated/sub/b.pdf").status, 404);
    EXPECT_EQ(reply("files/generated/sub/b.pdf").status, 404);
}
