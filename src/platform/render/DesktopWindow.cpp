#include "platform/render/DesktopWindow.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/device/Application.h"
#include "platform/device/KeepAwake.h"
#include "platform/gfx/Painter.h"
#include "platform/render/RedrawPlanner.h"
#include "platform/render/ScreenCanvas.h"
#include "platform/render/ViewRenderer.h"
#include "platform/render/WheelNotches.h"
#include "platform/render/WindowPlan.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Responder.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <asio.hpp>
#if defined(TEACHER_HAVE_WAYLAND_CLIENT)
#include <wayland-client.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ranges>

namespace platform {

struct DesktopWindow::State {
    SDL_Window* window = nullptr;
    double scale = 1;
    int descriptor = -1;   // our own copy of the display connection's
    RunLoop* loop = nullptr;
    std::optional<asio::posix::stream_descriptor> watch;
    RedrawPlanner planner;
    WindowPlan plan;   // where the window goes when its size must change
    bool dirty = true;   // something the generation does not count (input, exposure)
    bool fingerDown = false;
    bool textInput = false;
    Rect textRect;

    ~State()
    {
        UserInput::setClipboard(nullptr);
        KeepAwake::shared().setFollower(nullptr);
        if (loop) loop->setAfterEachTurn(nullptr);
        watch.reset();
        if (descriptor >= 0) ::close(descriptor);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    Point toPoints(int x, int y) const { return {x / scale, y / scale}; }

    void watchDisplay()
    {
        watch->async_wait(asio::posix::stream_descriptor::wait_read, [this](const asio::error_code& error) {
            if (error) return;
            // The loop's turn hook drains the queue and draws; the wait is only to wake it.
            watchDisplay();
        });
    }

    // Takes every queued event; true when there was any.
    bool drain()
    {
        bool any = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            any = true;
            handle(event);
        }
        return any;
    }

    void handle(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT:
            stop();
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The mouse has no second finger: a right click stands for a two-finger tap.
            if (event.button.button == SDL_BUTTON_RIGHT)
                UserInput::twoFingerTap(toPoints(event.button.x, event.button.y), event.button.clicks >= 2 ? 2 : 1);
            if (event.button.button != SDL_BUTTON_LEFT) break;
            fingerDown = true;
            UserInput::press(toPoints(event.button.x, event.button.y));
            dirty = true;
            break;
        case SDL_MOUSEMOTION:
            if (!fingerDown) break;
            UserInput::move(toPoints(event.motion.x, event.motion.y));
            dirty = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !fingerDown) break;
            fingerDown = false;
            UserInput::release(toPoints(event.button.x, event.button.y));
            dirty = true;
            break;
        case SDL_MOUSEWHEEL:
            scrollByWheel(event.wheel);
            break;
        case SDL_KEYDOWN:
            handleKey(event.key);
            break;
        case SDL_TEXTINPUT:
            UserInput::type(event.text.text);
            dirty = true;
            break;
        default:
            break;
        }
    }

    void handleWindowEvent(const SDL_WindowEvent& event)
    {
        switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            stop();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            Application::shared().enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            Application::shared().enterForeground();
            dirty = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // A finger cannot leave the phone still pressed.
            if (fingerDown) {
                fingerDown = false;
                UserInput::cancel();
            }
            break;
        default:
            // Shown, exposed, resized: the window's pixels may be gone.
            dirty = true;
            break;
        }
    }

    void handleKey(const SDL_KeyboardEvent& key)
    {
        const Uint16 mod = key.keysym.mod;
        const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL;
        switch (key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Shift+Return types a line break where a text may hold one.
            if (!shift || !UserInput::typeLineBreak()) UserInput::pressReturn();
            break;
        case SDLK_BACKSPACE: UserInput::deleteBackward(); break;
        case SDLK_DELETE:
            // Shift+Delete cuts, as Shift+Insert pastes.
            shift ? UserInput::cut() : UserInput::deleteForward();
            break;
        case SDLK_LEFT: UserInput::moveInsertionPoint(CaretMove::Back, shift); break;
        case SDLK_RIGHT: UserInput::moveInsertionPoint(CaretMove::Forward, shift); break;
        case SDLK_HOME: UserInput::moveInsertionPoint(CaretMove::LineStart, shift); break;
        case SDLK_END: UserInput::moveInsertionPoint(CaretMove::LineEnd, shift); break;
        case SDLK_UP: UserInput::moveInsertionPoint(CaretMove::LineUp, shift); break;
        case SDLK_DOWN: UserInput::moveInsertionPoint(CaretMove::LineDown, shift); break;
        case SDLK_TAB: UserInput::tab(shift); break;
        case SDLK_ESCAPE: UserInput::pressEscape(); break;
        case SDLK_a:
            if (!ctrl) return;
            UserInput::selectAll();
            break;
        case SDLK_c:
            if (!ctrl) return;
            UserInput::copy();
            break;
        case SDLK_x:
            if (!ctrl) return;
            UserInput::cut();
            break;
        case SDLK_v:
            if (!ctrl) return;
            UserInput::paste();
            break;
        case SDLK_INSERT:
            if (shift)
                UserInput::paste();
            else if (ctrl)
                UserInput::copy();
            else
                return;
            break;
        default:
            return;
        }
        dirty = true;
    }

    void scrollByWheel(const SDL_MouseWheelEvent& wheel)
    {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Ctrl and the wheel pinch at the pointer: away from the user spreads the fingers.
        if (SDL_GetModState() & KMOD_CTRL) {
            UserInput::pinch(toPoints(x, y), std::pow(1.1, wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y), 1);
            dirty = true;
            return;
        }
        UserInput::wheel(toPoints(x, y), WheelNotches::of(wheel.x, wheel.y, wheel.direction == SDL_MOUSEWHEEL_FLIPPED,
                                                          SDL_GetModState() & KMOD_SHIFT));
        dirty = true;
    }

    void stop()
    {
        debugLog("desktop window: closed");
        if (loop) loop->stop();
    }

    // The keyboard (and the input method's window) is there while a view takes typing.
    void followFirstResponder()
    {
        auto* view = dynamic_cast<View*>(Responder::firstResponder());
        bool wanted = view && view->window();
        if (wanted != textInput) {
            textInput = wanted;
            if (wanted)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
        if (wanted) {
            Rect frame = view->screenFrame();
            if (!(frame == textRect)) {
                textRect = frame;
                SDL_Rect rect{static_cast<int>(frame.x * scale), static_cast<int>(frame.y * scale),
                              static_cast<int>(frame.width * scale), static_cast<int>(frame.height * scale)};
                SDL_SetTextInputRect(&rect);
            }
        }
    }

    void fitWindowToScreen()
    {
        Size points = MainScreen::bounds().size();
        int width = static_cast<int>(std::lround(points.width * scale));
        int height = static_cast<int>(std::lround(points.height * scale));
        int current = 0, currentHeight = 0;
        SDL_GetWindowSize(window, &current, &currentHeight);
        if (current != width || currentHeight != height) {
            turnWindow(Size{double(width), double(height)});
            dirty = true;
        }
    }

    // The window at the size its screen needs: turned on the display (and back where it was), or
    // snapped back in place after a resize it refuses.
    void turnWindow(Size size)
    {
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &width, &height);
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
        SDL_SetWindowSize(window, static_cast<int>(size.width), static_cast<int>(size.height));
        SDL_Rect usable;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
        const Rect frame = plan.follow(Rect(x, y, width, height), size, Rect(usable.x, usable.y, usable.w, usable.h),
                                       EdgeInsets{double(top), double(left), double(bottom), double(right)});
        SDL_SetWindowPosition(window, static_cast<int>(frame.x), static_cast<int>(frame.y));
    }

    // Draws when a view changed or something happened that the views do not count.
    bool drawIfNeeded()
    {
        const RedrawPlanner::Plan plan = planner.next(dirty);
        switch (plan.kind) {
        case RedrawPlanner::Kind::Nothing:
            return false;
        case RedrawPlanner::Kind::Part:
            drawPart(plan.part);
            return true;
        case RedrawPlanner::Kind::Whole:
            draw();
            return true;
        }
        return false;
    }

    // The screen's rectangle (in points) drawn again alone, on a canvas of its size.
    void drawPart(Rect points)
    {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target) return;
        const int left = std::max(0, static_cast<int>(std::floor(points.x * scale)));
        const int top = std::max(0, static_cast<int>(std::floor(points.y * scale)));
        const int right = std::min(target->w, static_cast<int>(std::ceil(points.maxX() * scale)));
        const int bottom = std::min(target->h, static_cast<int>(std::ceil(points.maxY() * scale)));
        if (right <= left || bottom <= top) return;
        ScreenCanvas canvas(right - left, bottom - top, scale);
        canvas.painter().translate(-left / scale, -top / scale);
        for (Window* shown : Window::windows() | std::views::reverse) drawViewTree(*shown, canvas.painter());
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(canvas.pixels()),
                                                                  canvas.width(), canvas.height(), 32, canvas.stride(),
                                                                  SDL_PIXELFORMAT_RGB888);
        if (!picture) return;
        SDL_Rect place{left, top, right - left, bottom - top};
        SDL_BlitSurface(picture, nullptr, target, &place);
        SDL_FreeSurface(picture);
        SDL_UpdateWindowSurfaceRects(window, &place, 1);
    }

    void draw()
    {
        dirty = false;
        Window::layoutAll();
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target) {
            debugLog("desktop window: no surface: %s", SDL_GetError());
            planner.drewWhole();
            return;
        }
        ScreenCanvas canvas(target->w, target->h, scale);
        for (Window* shown : Window::windows() | std::views::reverse) drawViewTree(*shown, canvas.painter());
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(canvas.pixels()),
                                                                  canvas.width(), canvas.height(), 32, canvas.stride(),
                                                                  SDL_PIXELFORMAT_RGB888);
        if (picture) {
            SDL_BlitSurface(picture, nullptr, target, nullptr);
            SDL_FreeSurface(picture);
            SDL_UpdateWindowSurface(window);
        }
        planner.drewWhole();
    }

    // After every turn of the loop: the events already queued, then the picture, until both
    // are settled (drawing talks to the display, which may queue more events).
    void afterTurn()
    {
        for (int round = 0; round < 8; ++round) {
            bool events = drain();
            Window::followFrontOrientation();
            fitWindowToScreen();
            followFirstResponder();
            bool drew = drawIfNeeded();
            if (!events && !drew && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) break;
        }
    }
};

namespace {

// The display connection's descriptor, for the loop to wait on; -1 when unknown.
int connectionDescriptor(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return -1;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
        return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(TEACHER_HAVE_WAYLAND_CLIENT)
    case SDL_SYSWM_WAYLAND:
        return wl_display_get_fd(info.info.wl.display);
#endif
    default:
        return -1;
    }
}

double chooseScale(double wanted, Size points)
{
    SDL_Rect usable{0, 0, 0, 0};
    if (wanted <= 0 && SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return WindowPlan::scale(wanted, points, Rect(usable.x, usable.y, usable.w, usable.h));
}

}  // namespace

bool DesktopWindow::displayAvailable()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(const Options& options, std::string* error)
{
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!displayAvailable()) return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // The run loop waits for the signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window ends the program; the display may sleep as it likes.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A click that focuses the window is also a tap, as on a phone every touch counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot open the display: ") + SDL_GetError());

    auto state = std::make_unique<State>();
    Size points = MainScreen::bounds().size();
    state->scale = chooseScale(options.scale, points);
    state->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     static_cast<int>(points.width * state->scale),
                                     static_cast<int>(points.height * state->scale), SDL_WINDOW_HIDDEN);
    if (!state->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    // The display library may replace a window by another when it first makes its surface (to
    // draw through the graphics card): done while it is hidden, the user sees one window, and a
    // close sent to it is never sent to one about to go.
    if (!SDL_GetWindowSurface(state->window)) debugLog("desktop window: no surface yet: %s", SDL_GetError());
    SDL_ShowWindow(state->window);
    int descriptor = connectionDescriptor(state->window);
    if (descriptor < 0) return fail("cannot watch the display connection of the video driver " +
                                    std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?"));
    // The loop's descriptor object closes what it holds: it gets a copy, the connection stays.
    state->descriptor = ::dup(descriptor);
    if (state->descriptor < 0) return fail("cannot watch the display connection");
    SDL_StopTextInput();
    UserInput::setClipboard(
        [] {
            std::string text;
            if (char* held = SDL_GetClipboardText()) {
                text = held;
                SDL_free(held);
            }
            return text;
        },
        [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
    // The keep-awake switch holds the screensaver off while it is on.
    KeepAwake::shared().setFollower([](bool on) { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); });
    debugLog("desktop window: %s driver, %g pixels a point", SDL_GetCurrentVideoDriver(), state->scale);
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(state)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

DesktopWindow::~DesktopWindow() = default;

double DesktopWindow::scale() const { return state_->scale; }

void DesktopWindow::attach(RunLoop& loop)
{
    State* state = state_.get();
    state->loop = &loop;
    state->watch.emplace(loop.io(), state->descriptor);
    state->descriptor = -1;
    state->watchDisplay();
    loop.setAfterEachTurn([state] { state->afterTurn(); });
    // Whatever the loop runs first, the window shows the screen as soon as it can.
    loop.post([] {});
}

}  // namespace platform
