#pragma once

// What the in-class screens share in the process: whether a lesson file is downloading, so that
// one download runs at a time and a popup is not closed under a running one.
class QelModelLocator {
public:
    static QelModelLocator& shareModelLocator();
    // The same object.
    static QelModelLocator& shareInstance() { return shareModelLocator(); }

    bool isDownloading() const { return isDownloading_; }
    void setIsDownloading(bool downloading) { isDownloading_ = downloading; }

private:
    QelModelLocator() = default;
    bool isDownloading_ = false;
};
