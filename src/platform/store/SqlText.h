#pragma once

namespace platform {

// Statement text written into the program. The constructor runs at compile time, so text
// built at run time (and with it any value from outside) can never become SQL: values go in
// as bound parameters only.
class SqlText {
public:
    consteval SqlText(const char* text) : text_(text) {}

    const char* c_str() const { return text_; }

private:
    const char* text_;
};

}  // namespace platform
