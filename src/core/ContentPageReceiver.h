#pragma once

namespace platform {
class Value;
}

// What takes clickContentPage from a BBXScrollContentView: the page's index as a number.
class ContentPageReceiver {
public:
    virtual ~ContentPageReceiver() = default;
    virtual void clickContentPage(const platform::Value& index) = 0;
};
