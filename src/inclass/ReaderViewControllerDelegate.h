#pragma once

class ReaderViewController;

// What the PDF page tells its opener; both operations are optional.
class ReaderViewControllerDelegate {
public:
    virtual ~ReaderViewControllerDelegate() = default;
    // The page on screen: isAutoTimer true from the page timer, false on a page change.
    virtual void showCurrentPage(int page, bool isAutoTimer)
    {
        (void)page;
        (void)isAutoTimer;
    }
    virtual void dismissReaderViewController(ReaderViewController&) {}
};
