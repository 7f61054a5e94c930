// Drives a window on an X display as a user would, for the window test under Xvfb: clicks at
// points of the window, typed text (any Unicode character, through a spare key), named keys,
// and the window manager's close request. Runs its commands in order:
//
//   window-poke TITLE COMMAND...
//     wait SECONDS       until a window named TITLE is mapped (first command)
//     click X Y          a left click at window pixels X,Y
//     drag X Y TX TY     the left button pressed at X,Y, moved to TX,TY in steps, released
//     type TEXT          the characters of TEXT, key by key
//     key NAME           a key by its X name (Return, BackSpace)
//     pause MS           lets the program under test catch up
//     close              asks the window to close, as its close button does
//     windows SECONDS MAX
//                        from the first window named TITLE mapped (may come first: it waits
//                        for one, briefly looking often) to SECONDS after it, notes every such
//                        window mapped; fails when more than MAX different ones were, as when
//                        a window is replaced by another
//     keep               once the window's picture stands still, keeps it as the one a
//                        later watch waits for
//     watch X Y MX MY FROM MIN
//                        once the picture stands still, reads the colour at MX,MY (a mark of
//                        the screen about to leave, such as its bar), clicks at X,Y and reads
//                        the window's picture again and again until it is the kept one; the
//                        leaving screen's place in each picture is the first pixel of the
//                        mark's colour in column MX from row FROM down. Fails when fewer
//                        than MIN different places were drawn on the way.
//
// The display comes from DISPLAY. Exit status 0 when every command was done.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

Display* display = nullptr;
// How long a wait for the window's picture may take: only a guard against hangs.
constexpr double kGuardSeconds = 60;
Window target = 0;

std::string windowName(Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name) result = name;
    if (name) XFree(name);
    return result;
}

// Every mapped window named `title` under `under`, added to `found`.
void collectWindows(Window under, const std::string& title, std::vector<Window>& found)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            windowName(children[i]) == title && std::find(found.begin(), found.end(), children[i]) == found.end())
            found.push_back(children[i]);
        collectWindows(children[i], title, found);
    }
    if (children) XFree(children);
}

Window findWindow(Window under, const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            windowName(children[i]) == title)
            found = children[i];
        if (!found) found = findWindow(children[i], title);
    }
    if (children) XFree(children);
    return found;
}

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool waitForWindow(const std::string& title, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        target = findWindow(DefaultRootWindow(display), title);
        if (target) return true;
        pause(100);
    }
    return false;
}

void moveTo(int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
    pause(30);
}

void click(int x, int y)
{
    moveTo(x, y);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void drag(int x, int y, int toX, int toY)
{
    constexpr int kSteps = 8;
    moveTo(x, y);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    pause(30);
    for (int step = 1; step <= kSteps; ++step) moveTo(x + (toX - x) * step / kSteps, y + (toY - y) * step / kSteps);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void pressKeycode(KeyCode code)
{
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    pause(20);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    pause(20);
}

bool key(const std::string& name)
{
    KeySym symbol = XStringToKeysym(name.c_str());
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code) return false;
    pressKeycode(code);
    return true;
}

// The code points of UTF-8 text.
std::vector<unsigned> codePoints(const std::string& text)
{
    std::vector<unsigned> points;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        unsigned point = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) point = (point << 6) | (text[i + k] & 0x3F);
        points.push_back(point);
        i += extra + 1;
    }
    return points;
}

// Each character goes through a key code with no symbol of its own, given that character's
// symbol for the moment (the keyboard has no key for most of them).
bool type(const std::string& text)
{
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, minCode, maxCode - minCode + 1, &perCode);
    int spare = 0;
    for (int code = maxCode; code >= minCode && !spare; --code) {
        bool empty = true;
        for (int k = 0; k < perCode; ++k)
            if (map[(code - minCode) * perCode + k] != NoSymbol) empty = false;
        if (empty) spare = code;
    }
    XFree(map);
    if (!spare) return false;
    for (unsigned point : codePoints(text)) {
        KeySym symbol = point < 0x100 ? point : 0x01000000 + point;
        KeySym symbols[2] = {symbol, symbol};
        XChangeKeyboardMapping(display, spare, 2, symbols, 1);
        XSync(display, False);
        pause(40);
        pressKeycode(static_cast<KeyCode>(spare));
    }
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(display, spare, 2, none, 1);
    XSync(display, False);
    return true;
}

// The window's picture as the display holds it: what the program last put there.
std::vector<unsigned long> picture()
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, target, &attributes)) return {};
    XImage* image = XGetImage(display, target, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(static_cast<size_t>(attributes.width) * attributes.height + 1);
    pixels.push_back(static_cast<unsigned long>(attributes.width));
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

unsigned long pixelAt(const std::vector<unsigned long>& pixels, int x, int y)
{
    const long width = pixels.empty() ? 0 : static_cast<long>(pixels[0]);
    const size_t at = 1 + static_cast<size_t>(y) * width + x;
    return x < width && at < pixels.size() ? pixels[at] : ~0UL;
}

// The picture once it has stood still for a fifth of a second (a screen with nothing moving);
// empty when it never does within the guard.
std::vector<unsigned long> stillPicture(double guardSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    std::vector<unsigned long> last = picture();
    int same = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pause(20);
        std::vector<unsigned long> now = picture();
        same = now == last && !now.empty() ? same + 1 : 0;
        if (same >= 10) return now;
        last = std::move(now);
    }
    return {};
}

std::vector<unsigned long> kept;

// The places of the leaving screen the window drew between a click and the kept picture.
int watchMove(int x, int y, int markX, int markY, int from, double guardSeconds)
{
    std::vector<unsigned long> before = stillPicture(guardSeconds);
    if (before.empty() || kept.empty()) return -1;
    const unsigned long mark = pixelAt(before, markX, markY);
    click(x, y);
    std::vector<int> places;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<unsigned long> now = picture();
        if (now == kept) {
            std::fprintf(stderr, "window-poke: the leaving screen was drawn at %zu places:", places.size());
            for (int place : places) std::fprintf(stderr, " %d", place);
            std::fprintf(stderr, "\n");
            return static_cast<int>(places.size());
        }
        const long height = now.empty() ? 0 : static_cast<long>((now.size() - 1) / now[0]);
        for (int row = from; row < height; ++row) {
            if (pixelAt(now, markX, row) != mark) continue;
            if (std::find(places.begin(), places.end(), row) == places.end()) places.push_back(row);
            break;
        }
    }
    return -1;
}

// The different windows named `title` mapped from the first one to the seconds after it; 0 when
// none came within the guard. The first becomes the target.
size_t countWindows(const std::string& title, double seconds, double guardSeconds)
{
    std::vector<Window> seen;
    auto now = std::chrono::steady_clock::now;
    auto deadline = now() + std::chrono::duration<double>(guardSeconds);
    while (seen.empty() && now() < deadline) {
        collectWindows(DefaultRootWindow(display), title, seen);
        if (seen.empty()) pause(5);
    }
    if (seen.empty()) return 0;
    target = seen.front();
    deadline = now() + std::chrono::duration<double>(seconds);
    while (now() < deadline) {
        collectWindows(DefaultRootWindow(display), title, seen);
        pause(5);
    }
    return seen.size();
}

void closeWindow()
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, target, False, NoEventMask, &event);
    XSync(display, False);
}

int fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "window-poke: %s %s\n", what, detail.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window-poke TITLE [wait S] [click X Y] [drag X Y TX TY] [type TEXT] [key NAME] [pause MS] [close] [windows S MAX] [keep] [watch X Y MX MY FROM MIN]\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (!display) return fail("cannot open the display", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
    // Windows come and go while the tree is searched; a query about a gone one is no failure.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return fail("no XTEST extension on", "the display");
    std::string title = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string command = argv[i];
        auto needs = [&](int count) { return i + count < argc; };
        if (command == "wait" && needs(1)) {
            if (!waitForWindow(title, std::atof(argv[++i]))) return fail("no window named", title);
        } else if (command == "windows" && needs(2)) {
            const double seconds = std::atof(argv[++i]);
            const size_t most = static_cast<size_t>(std::atoi(argv[++i]));
            const size_t seen = countWindows(title, seconds, kGuardSeconds);
            std::fprintf(stderr, "window-poke: %zu window(s) named %s mapped\n", seen, title.c_str());
            if (seen == 0) return fail("no window named", title);
            if (seen > most) return fail("more windows were mapped than", std::to_string(most));
        } else if (!target) {
            return fail("no window yet: start with", "wait");
        } else if (command == "click" && needs(2)) {
            int x = std::atoi(argv[++i]);
            int y = std::atoi(argv[++i]);
            click(x, y);
        } else if (command == "drag" && needs(4)) {
            int x = std::atoi(argv[++i]);
            int y = std::atoi(argv[++i]);
            int toX = std::atoi(argv[++i]);
            int toY = std::atoi(argv[++i]);
            drag(x, y, toX, toY);
        } else if (command == "type" && needs(1)) {
            if (!type(argv[++i])) return fail("cannot type", argv[i]);
        } else if (command == "key" && needs(1)) {
            if (!key(argv[++i])) return fail("no such key", argv[i]);
        } else if (command == "pause" && needs(1)) {
            pause(std::atoi(argv[++i]));
        } else if (command == "close") {
            closeWindow();
        } else if (command == "keep") {
            kept = stillPicture(kGuardSeconds);
            if (kept.empty()) return fail("the window's picture never stood still", "");
        } else if (command == "watch" && needs(6)) {
            int values[6];
            for (int& value : values) value = std::atoi(argv[++i]);
            int places = watchMove(values[0], values[1], values[2], values[3], values[4], kGuardSeconds);
            if (places < 0) return fail("the kept picture never came back after the click", "");
            if (places < values[5]) return fail("too few places of the leaving screen were drawn:", std::to_string(places));
        } else {
            return fail("unknown or incomplete command", command);
        }
    }
    XCloseDisplay(display);
    return 0;
}
