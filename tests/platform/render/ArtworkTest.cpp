// The drawn pictures against their description and against the code: every picture named in the
// sources, the tab-bar templates and the emoji table is drawn, loads, has the size the list gives
// and is larger than the caps it is stretched with.
#include "ArtworkList.h"

#include "BuildPaths.h"

#include "core/shell/AppTabbar_iPhone.h"
#include "platform/base/Log.h"
#include "platform/ui/BundlePictures.h"
#include "platform/gfx/GifFile.h"
#include "platform/render/Snapshot.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Bundle.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UiTestSupport.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace platform;

namespace {

const std::filesystem::path kSource = TEACHER_SOURCE_DIR;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ArtworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        pictures = artwork::readListFile((kSource / "resources/artwork/artwork.txt").string(), error);
        ASSERT_EQ(error, "");
        ASSERT_FALSE(pictures.empty());
        for (const auto& picture : pictures)
            byName[picture.name] = &picture;
    }

    // Where a name is missing from the list, the failure says where it was found.
    void expectListed(const std::string& name, const std::string& where)
    {
        EXPECT_TRUE(byName.count(name)) << "\"" << name << "\" (" << where << ") is not in artwork.txt";
    }

    std::vector<artwork::Picture> pictures;
    std::map<std::string, const artwork::Picture*> byName;
};

TEST_F(ArtworkTest, EveryListedPictureIsDrawnAtItsSize)
{
    EXPECT_EQ(byName.size(), pictures.size()) << "a name is listed twice";
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        if (picture.shape == "pulse") continue;   // an animation, below
        ImageRef image = Image::named(picture.name);
        ASSERT_TRUE(image && image->exists());
        EXPECT_EQ(image->size(), (Size{picture.width, picture.height}));
        EXPECT_EQ(image->scale(), 2);
        EXPECT_NE(BundlePictures::named(picture.name).surface, nullptr);
    }
}

// Animations are GIF files beside the pictures: every frame at twice the listed size, the frames
// differing from each other, one pass the frames' delays together.
TEST_F(ArtworkTest, AnimationsDecodeIntoTheirFrames)
{
    int found = 0;
    for (const auto& picture : pictures) {
        if (picture.shape != "pulse") continue;
        SCOPED_TRACE(picture.name);
        ++found;
        auto path = Bundle::pathFor(picture.name, "gif");
        ASSERT_TRUE(path);
        auto gif = GifFile::read(*path);
        ASSERT_TRUE(gif);
        const size_t count = static_cast<size_t>(picture.numberOption("frames", 4));
        ASSERT_EQ(gif->frames().size(), count);
        for (const auto& frame : gif->frames()) {
            EXPECT_EQ(frame->width(), picture.width * 2);
            EXPECT_EQ(frame->height(), picture.height * 2);
        }
        EXPECT_NE(gif->frames().front()->rgb(), gif->frames().back()->rgb());
        EXPECT_NEAR(gif->duration(), count * picture.numberOption("delay", 25) / 100.0, 1e-9);
    }
    EXPECT_EQ(found, 1);
    // What is no GIF does not read.
    const std::string notGif = (std::filesystem::temp_directory_path() / "artwork-test-not.gif").string();
    std::ofstream(notGif) << "GIF89a, cut short";
    EXPECT_FALSE(GifFile::read(notGif));
    EXPECT_FALSE(GifFile::read(notGif + ".missing"));
    std::filesystem::remove(notGif);
}

// Stretching keeps the caps and repeats what lies right of and below them: a picture no larger
// than its caps has nothing to stretch.
TEST_F(ArtworkTest, StretchedPicturesAreLargerThanTheirCaps)
{
    for (const auto& picture : pictures) {
        if (auto caps = picture.caps()) {
            EXPECT_GE(picture.width, caps->first + 1) << picture.name;
            EXPECT_GE(picture.height, caps->second + 1) << picture.name;
        }
    }
    // The caps the code itself stretches with.
    const std::regex stretched(R"re(Image::named\("([^"]+)"\)\s*->\s*stretchable\(\s*([0-9.]+)\s*,\s*([0-9.]+)\s*\))re");
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "src")) {
        const std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), stretched), end; it != end; ++it, ++found) {
            const std::string name = (*it)[1];
            const Size size = Image::named(name)->size();
            EXPECT_GE(size.width, std::stod((*it)[2]) + 1) << name << " in " << entry.path();
            EXPECT_GE(size.height, std::stod((*it)[3]) + 1) << name << " in " << entry.path();
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_GE(Image::named("choose_bg")->size().height, 287);
}

TEST_F(ArtworkTest, PicturesFitTheFramesTheScreensGiveThem)
{
    const Size login = Image::named("login1")->size();
    EXPECT_LE(login.width, 35);
    EXPECT_LE(login.height, 35);
    // The in-class centre button: 5 points, the clock, 5 points and a 14-point label in 50.
    EXPECT_LE(Image::named("clock")->size().height, 50 - 5 - 5 - 14);
    // The folder is drawn centred at its own size in a 34-point frame.
    EXPECT_LE(Image::named("folder")->size().width, 34);
}

// A ring with a text under it: rows of ink (the ring), at least one blank row, then the text's.
TEST_F(ArtworkTest, ARingKeepsClearOfItsText)
{
    const Size size = Image::named("success")->size();
    Snapshot picture(size);
    picture.painter().drawImage("success", {0, 0, size.width, size.height});
    std::vector<bool> inked;
    for (double y = 0; y < size.height; y += 0.5) {
        bool any = false;
        for (double x = 0; x < size.width && !any; x += 0.5) any = picture.pixelAt({x, y}) != Color::white();
        inked.push_back(any);
    }
    int runs = 0;
    for (size_t i = 0; i < inked.size(); ++i) runs += inked[i] && (i == 0 || !inked[i - 1]);
    EXPECT_GE(runs, 2) << "the ring runs into the text";
}

// The cast button stands right beside other texts (the test page's right button): its plates
// keep their edges clear so those texts stay whole.
TEST_F(ArtworkTest, TheCastButtonsPlatesKeepTheirEdgesClear)
{
    for (const char* name : {"btnAirPlay", "btnAirPlay_select"}) {
        SCOPED_TRACE(name);
        const Size size = Image::named(name)->size();
        Snapshot picture(size);
        picture.painter().drawImage(name, {0, 0, size.width, size.height});
        for (double y = 0; y < size.height; y += 0.5) {
            EXPECT_EQ(picture.pixelAt({0.25, y}), Color::white()) << "left edge at y " << y;
            EXPECT_EQ(picture.pixelAt({size.width - 0.25, y}), Color::white()) << "right edge at y " << y;
            EXPECT_EQ(picture.pixelAt({size.width - 1.25, y}), Color::white()) << "right edge at y " << y;
        }
        EXPECT_NE(picture.pixelAt({size.width / 2, size.height / 2}), Color::white());
    }
}

TEST_F(ArtworkTest, EveryPictureTheSourcesNameIsListed)
{
    // Literal picture names handed to the calls that take a bundle picture's name.
    const std::regex named(R"re((?:Image::named|ImageNamed|BarButton::image)\(\s*"([^"]+)")re");
    const std::regex placeholder(R"re(setImageWithURL\([^;]*,\s*"([^"]+)"\s*\))re");
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "src")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = readFile(entry.path());
        for (const std::regex* pattern : {&named, &placeholder})
            for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it, ++found)
                expectListed((*it)[1], entry.path().filename().string());
    }
    EXPECT_GT(found, 5);
}

TEST_F(ArtworkTest, TabBarTemplatesAndEmojiTableNameListedPictures)
{
    for (const auto& entry : std::filesystem::directory_iterator(kSource / "resources/templates")) {
        const auto templ = nlohmann::json::parse(readFile(entry.path()));
        for (const auto& element : templ["elements"])
            for (const char* key : {"image", "image-selected"})
                if (element.contains(key))
                    expectListed(element[key].get<std::string>(), entry.path().filename().string());
    }
    std::istringstream faces(readFile(kSource / "resources/face.txt"));
    int count = 0;
    for (std::string line; std::getline(faces, line); ++count) {
        const std::string file = line.substr(0, line.find(','));
        expectListed(file.substr(0, file.rfind(".png")), "face.txt");
    }
    EXPECT_GT(count, 50);
    // The emoji picker offers 60 faces and a delete key, whatever the table holds.
    for (int n = 1; n <= 60; ++n)
        expectListed("face_" + std::to_string(n), "emoji picker");
    expectListed("face_del_ico_dafeult", "emoji picker");
}

class MissingPictureTest : public UiTest {};

// The main tab bar as the screen shows it: its template's pictures, the chosen tab's in the
// chosen colour, the others grey, and the centre button over the middle.
TEST_F(MissingPictureTest, MainTabBarShowsItsTemplatePictures)
{
    window->setBackgroundColor(Color::white());
    auto bar = make<AppTabbar_iPhone>();
    window->addSubview(std::static_pointer_cast<View>(bar));
    bar->setFrame({0, 400, 320, 50});
    AppTabbar_iPhone::raiseLowElements(*bar);
    bar->selectTab(0);
    Window::layoutAll();
    const Snapshot snapshot = Snapshot::ofWindow(*window);
    // Points of the tab's rectangle (every half point) in the chosen blue, and in any colour.
    auto count = [&](double left, bool blue) {
        int n = 0;
        for (double y = 400.25; y < 450; y += 0.5)
            for (double x = left + 0.25; x < left + 64; x += 0.5) {
                const Color c = snapshot.pixelAt({x, y});
                n += blue ? (c.b > 180 && c.r < 90) : (c.r < 200);
            }
        return n;
    };
    EXPECT_GT(count(0, true), 50);     // the chosen tab
    EXPECT_EQ(count(64, true), 0);     // the others are grey
    EXPECT_GT(count(64, false), 50);
    EXPECT_GT(count(256, false), 50);
    const Color centre = snapshot.pixelAt({130, 402});
    EXPECT_EQ(centre, Color::hex(0x19A543));
}

TEST_F(MissingPictureTest, DrawsAPlaceholderOverTheViewAndLogsTheNameOnce)
{
    window->setBackgroundColor(Color::white());
    auto view = std::make_shared<ImageView>(Rect{20, 20, 40, 40});
    view->setContentMode(ContentMode::Center);   // a missing picture has no size to centre
    view->setImageNamed("artwork_test_not_drawn");
    window->addSubview(view);
    const bool wasLogging = debugLogEnabled();
    setDebugLogEnabled(true);
    ::testing::internal::CaptureStderr();
    Window::layoutAll();
    const Snapshot first = Snapshot::ofWindow(*window);
    const Snapshot second = Snapshot::ofWindow(*window);
    const std::string log = ::testing::internal::GetCapturedStderr();
    setDebugLogEnabled(wasLogging);

    EXPECT_NE(first.pixelAt({40, 40}), Color::white());
    EXPECT_NE(first.pixelAt({22, 22}), Color::white());
    EXPECT_EQ(first.pixelAt({70, 40}), Color::white());
    EXPECT_EQ(second.pixelAt({40, 40}), first.pixelAt({40, 40}));
    const auto at = log.find("artwork_test_not_drawn");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find("artwork_test_not_drawn", at + 1), std::string::npos) << log;
}

}  // namespace
