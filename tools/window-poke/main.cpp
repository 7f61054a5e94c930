// Drives a window on an X display as a user would, for the window test under Xvfb: clicks at
// points of the window, typed text (any Unicode character, through a spare key), named keys,
// and the window manager's close request. Runs its commands in order:
//
//   window-poke TITLE COMMAND...
//     wait SECONDS       until a window named TITLE is mapped (first command)
//     click X Y          a left click at window pixels X,Y
//     type TEXT          the characters of TEXT, key by key
//     key NAME           a key by its X name (Return, BackSpace)
//     pause MS           lets the program under test catch up
//     close              asks the window to close, as its close button does
//
// The display comes from DISPLAY. Exit status 0 when every command was done.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

Display* display = nullptr;
Window target = 0;

std::string windowName(Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name) result = name;
    if (name) XFree(name);
    return result;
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

void click(int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    pause(30);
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
        std::fprintf(stderr, "usage: window-poke TITLE [wait S] [click X Y] [type TEXT] [key NAME] [pause MS] [close]\n");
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
        } else if (!target) {
            return fail("no window yet: start with", "wait");
        } else if (command == "click" && needs(2)) {
            int x = std::atoi(argv[++i]);
            int y = std::atoi(argv[++i]);
            click(x, y);
        } else if (command == "type" && needs(1)) {
            if (!type(argv[++i])) return fail("cannot type", argv[i]);
        } else if (command == "key" && needs(1)) {
            if (!key(argv[++i])) return fail("no such key", argv[i]);
        } else if (command == "pause" && needs(1)) {
            pause(std::atoi(argv[++i]));
        } else if (command == "close") {
            closeWindow();
        } else {
            return fail("unknown or incomplete command", command);
        }
    }
    XCloseDisplay(display);
    return 0;
}
