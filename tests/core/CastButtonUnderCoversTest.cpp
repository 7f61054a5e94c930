// The cast button after a screen that covers the whole window closes: every covering screen over
// each kind of screen beneath leaves the button as it found it, and a press on it is answered.
#include "core/ScreenCastHarness.h"

#include "BuildPaths.h"
#include "core/Navigation.h"
#include "core/PreviewDataSource.h"
#include "core/ZoPhotoBrowser.h"
#include "inclass/ReaderViewController.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/PhotoView.h"
#include "platform/ui/PreviewController.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UserInput.h"
#include "timetable/CurriculumBoard.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"

#include <functional>

using namespace cast_test;

namespace {

const std::string kCoursePdf = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/reading-12.pdf";

struct Beneath {
    const char* name;
};

class CastButtonUnderCoversTest : public ScreenCastHarness, public ::testing::WithParamInterface<Beneath> {
protected:
    struct Cover {
        const char* what;
        std::function<void(ViewController& under)> open;
        std::function<void(ViewController& under)> close;
    };

    // Whether a tap on the button's middle reaches the button: it shows and nothing lies over it.
    bool buttonInFront() const
    {
        Rect frame = castButton()->frame();
        View* hit = Window::hitTestScreen({frame.x + frame.width / 2, frame.y + frame.height / 2});
        while (hit && hit != castButton()) hit = hit->superview();
        return hit != nullptr && castButton()->window() == window() && !castButton()->isHidden();
    }

    // The screen of the row in front: the timetable tab (it lays the button), a course page
    // (it does not), or the PDF page in class.
    ViewController* openBeneath(const std::string& kind)
    {
        if (kind == "CourseListPage") {
            auto page = make<CurriculumBoard>();
            page->setDictUser(LoginStore::ownRecord());
            rootStack().push(page, false);
            Window::layoutAll();
            EXPECT_TRUE(pumpUntil([&] { return repliesHandled(); }));
            advance(1);
        } else if (kind == "PdfPageInClass") {
            EXPECT_TRUE(enterClass(lesson(12)));
            // The class start casts the phone once its address, looked up on a thread, is
            // known; until then the button answers no press.
            EXPECT_TRUE(pumpUntil([&] { return castButton()->isSelected() && repliesHandled(); }));
            advance(1);
            std::shared_ptr<PdfDocument> document = PdfDocument::open(kCoursePdf);
            auto reader = ReaderViewController::create(document);
            EXPECT_NE(reader, nullptr);
            if (!reader) return nullptr;
            Navigation::pushInClass(reader, false);
            Window::layoutAll();
            advance(1);
        }
        ToastCenter::shared().dismiss();
        return visibleScreen();
    }

    std::vector<Cover> covers()
    {
        return {
            {"the playback screen",
             [this](ViewController& under) {
                 auto playback = make<RoPlaybackCourseViewController>();
                 playback->setCourse_id("9");
                 playback->setVideoType("4");
                 playback->setSchoolServerAddress(schoolUrl());
                 under.present(playback, true);
                 EXPECT_TRUE(pumpUntil([&] { return repliesHandled(); }));
             },
             [](ViewController& under) { under.dismiss(true); }},
            {"the movie player",
             [this](ViewController& under) {
                 under.present(MoviePlayerViewController::initWithContentURL(schoolUrl() + "files/none.mp4"), true);
             },
             [this](ViewController&) {
                 auto* player = dynamic_cast<MoviePlayerViewController*>(visibleScreen());
                 ASSERT_NE(player, nullptr);
                 tap(*player->doneButton());
             }},
            {"the file preview",
             [this](ViewController& under) {
                 // The preview holds its source weakly, as the course page's does.
                 previewSource_ = std::make_shared<PreviewDataSource>();
                 previewSource_->setPath(kCoursePdf);
                 auto preview = make<PreviewController>();
                 preview->setTitle("reading-12.pdf");
                 preview->setDataSource(previewSource_);
                 under.present(preview, true);
             },
             [this](ViewController&) { ASSERT_NE(tapText(PreviewController::kCloseTitle), nullptr); }},
            {"the image picker", [](ViewController& under) { under.present(make<ImagePicker>(), true); },
             [](ViewController& under) { under.dismiss(true); }},
            {"the photo browser",
             [this](ViewController& under) {
                 thumbnail_ = make<ImageView>(Rect{10, 100, 60, 60});
                 under.view()->addSubview(thumbnail_);
                 ZoPhotoBrowser::showPictures(Value::array({Value::dict({{"url", schoolUrl() + "p.png"}})}), *thumbnail_, 0);
             },
             [this](ViewController&) {
                 Rect screen = window()->bounds();
                 UserInput::tap({screen.width / 2, screen.height / 2});
                 advance(PhotoView::kShrinkDuration);
                 ToastCenter::shared().dismiss();
             }},
        };
    }

    std::shared_ptr<ImageView> thumbnail_;
    std::shared_ptr<PreviewDataSource> previewSource_;
};

TEST_P(CastButtonUnderCoversTest, TheButtonIsAsBeforeOnceACoverClosesAndAPressIsAnswered)
{
    signIn();
    startApp();
    ViewController* under = openBeneath(GetParam().name);
    ASSERT_NE(under, nullptr);
    for (const Cover& cover : covers()) {
        SCOPED_TRACE(cover.what);
        const bool before = buttonInFront();
        EXPECT_TRUE(before);
        cover.open(*under);
        advance(1);
        EXPECT_FALSE(buttonInFront()) << "a screen over everything covers the button";
        cover.close(*under);
        advance(1);
        Window::layoutAll();
        ASSERT_EQ(visibleScreen(), under);
        ASSERT_EQ(buttonInFront(), before) << "a press could not reach the button";

        // A press where the button is asks the school and sends the gateway a datagram.
        const size_t datagrams = gateway().datagramCount();
        press(lessonReply());
        EXPECT_TRUE(pumpUntil([&] { return gateway().datagramCount() > datagrams; }));
        advance(1);
    }
}

INSTANTIATE_TEST_SUITE_P(CastButtonUnderCovers, CastButtonUnderCoversTest,
                         ::testing::Values(Beneath{"TimetableTab"}, Beneath{"CourseListPage"}, Beneath{"PdfPageInClass"}),
                         [](const ::testing::TestParamInfo<Beneath>& info) { return std::string(info.param.name); });

}  // namespace
