#pragma once

#include <memory>

namespace platform {
class ViewController;
}

// Where the user centre's lists open a screen: the in-class stack while in class, else the
// main screen's.
class ChatOpener {
public:
    static void push(const std::shared_ptr<platform::ViewController>& screen);
};
