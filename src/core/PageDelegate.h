#pragma once

// Told which page was tapped (WCPageContentView).
class PageDelegate {
public:
    virtual ~PageDelegate() = default;
    virtual void clickPage(int indexPage) = 0;
};
