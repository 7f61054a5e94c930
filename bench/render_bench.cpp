// How long drawing a busy screen takes: a navigation bar over a table of 12 rows, each with a
// picture, a title and a subtitle, drawn into a 2-pixels-a-point picture. The floor draws only
// the window's background into the same picture, so the ratio is the cost of the views.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/Painter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

constexpr int kRows = 12;

// Pictures of our own, written once into a bundle folder of the benchmark's.
void writeBundle(const std::string& dir)
{
    std::filesystem::create_directories(dir + "/images");
    Snapshot avatar({20, 20});
    avatar.painter().fillRect({0, 0, 20, 20}, Color::rgb(90, 160, 220));
    avatar.painter().fillRect({5, 5, 10, 10}, Color::rgb(240, 240, 240));
    avatar.writePng(dir + "/images/bench_avatar@2x.png");
    Snapshot bar({10, 22});
    bar.painter().fillRect({0, 0, 10, 22}, Color::rgb(40, 120, 200));
    bar.painter().fillRect({0, 21, 10, 1}, Color::rgb(20, 60, 100));
    bar.writePng(dir + "/images/bench_navi_bg@2x.png");
}

class Rows : public ViewController, public TableViewDataSource {
public:
    void viewDidLoad() override
    {
        table_ = std::make_shared<TableView>(view()->bounds());
        table_->setAutoresizingMask(FlexibleSize);
        table_->setDataSource(this);
        view()->addSubview(table_);
        table_->reloadData();
    }
    int numberOfRows(TableView&, int) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath path) override
    {
        auto cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, "row");
        cell->textLabel()->setText("三年级二班 第" + std::to_string(path.row + 1) + "节 语文课");
        cell->detailTextLabel()->setText("今天的课堂笔记：第三章的重点是阅读理解，请同学们复习。");
        cell->imageView()->setImageNamed("bench_avatar");
        return cell;
    }

private:
    std::shared_ptr<TableView> table_;
};

struct BusyScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<BoardStack> stack;

    BusyScreen()
    {
        const std::string dir = std::filesystem::temp_directory_path() / "teacher-render-bench";
        writeBundle(dir);
        Bundle::setResourceDir(dir);
        RunLoop::main().reset(true);
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        auto rows = make<Rows>();
        rows->setTitle("课程表");
        stack = make<BoardStack>("bench", rows);
        stack->naviBar()->setBackgroundImage(Image::named("bench_navi_bg")->stretchable(5, 0));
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
