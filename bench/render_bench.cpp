// How long drawing the busiest screen takes: the main screen's look, a navigation bar (stretched
// background, title, back and menu buttons) over a table of 12 rows, each with an avatar, a title
// and a subtitle, above the main tab bar built from its template with the centre button, all
// with the application's own pictures, drawn into a 2-pixels-a-point picture. The floor draws
// only the window's background into the same picture, so the ratio is the cost of the views.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/AppTabbar_iPhone.h"
#include "platform/base/AppPaths.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Painter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

constexpr int kRows = 12;

class Rows : public ViewController, public TableViewDataSource {
public:
    static constexpr double kTabbarHeight = 50;

    void viewDidLoad() override
    {
        const Rect b = view()->bounds();
        table_ = std::make_shared<TableView>(Rect{0, 0, b.width, b.height - kTabbarHeight});
        table_->setAutoresizingMask(FlexibleSize);
        table_->setDataSource(this);
        view()->addSubview(table_);
        table_->reloadData();
        tabbar_ = make<AppTabbar_iPhone>();
        view()->addSubview(std::static_pointer_cast<View>(tabbar_));
    }
    void viewDidLayoutSubviews() override
    {
        const Rect b = view()->bounds();
        tabbar_->setFrame({0, b.height - kTabbarHeight + 1, b.width, kTabbarHeight});
        AppTabbar_iPhone::raiseLowElements(*tabbar_);
    }
    int numberOfRows(TableView&, int) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath path) override
    {
        auto cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, "row");
        cell->textLabel()->setText("三年级二班 第" + std::to_string(path.row + 1) + "节 语文课");
        cell->detailTextLabel()->setText("今天的课堂笔记：第三章的重点是阅读理解，请同学们复习。");
        cell->imageView()->setImageNamed("demo_icon1");
        return cell;
    }

private:
    std::shared_ptr<TableView> table_;
    std::shared_ptr<AppTabbar_iPhone> tabbar_;
};

struct BusyScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<BoardStack> stack;

    BusyScreen()
    {
        AppPaths::configure(std::filesystem::temp_directory_path() / "teacher-render-bench");
        RunLoop::main().reset(true);
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        auto rows = make<Rows>();
        rows->setTitle("课程表");
        stack = make<BoardStack>("bench", rows);
        stack->naviBar()->setBackgroundImage(Image::named("navi_bg")->stretchable(1, 0));
        rows->navigationItem().setLeftButton(BarButton::image("navi_back"));
        rows->navigationItem().setRightButton(BarButton::image("navi_list1"));
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        Window::layoutAll();
        RunLoop::main().runPending();
        Window::layoutAll();
        if (const char* path = std::getenv("RENDER_BENCH_PNG"))
            snapshotWindow(*window, path);   // to look at what is timed
    }
};

BusyScreen& busyScreen()
{
    static BusyScreen* screen = new BusyScreen;
    return *screen;
}

void drawBusyScreen(benchmark::State& state)
{
    BusyScreen& screen = busyScreen();
    Snapshot picture(screen.window->bounds().size());
    for (auto _ : state)
        drawViewTree(*screen.window, picture.painter());
}
BENCHMARK(drawBusyScreen)->Iterations(500)->Unit(benchmark::kMillisecond);

void drawBackgroundFloor(benchmark::State& state)
{
    BusyScreen& screen = busyScreen();
    Snapshot picture(screen.window->bounds().size());
    for (auto _ : state)
        picture.painter().fillRect(screen.window->bounds(), screen.window->backgroundColor());
}
BENCHMARK(drawBackgroundFloor)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
