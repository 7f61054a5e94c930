#pragma once

#include "platform/base/Value.h"

#include <string>

// The rows of public-account messages, as the feed and one account's list draw them: a message
// prepared for its row (its named fields only, the heights as "%f" texts) and what a row shows
// of it. Heights count only what the row draws: at most nine pictures and the first
// min(`commentNum`, 5) comments carried.
class PublicMsgRows {
public:
    static constexpr int kMaxPictures = 9;
    static constexpr int kMaxComments = 5;
    static constexpr double kPictureStep = 55;
    static constexpr double kPictureSize = 50;
    static constexpr double kAllCommentsLink = 40;

    // A new record for the row, with `height`, `contentHeight` and each comment's
    // `commentHeight`, the text laid out at `width` under a head of `baseHeight` points.
    static platform::Value prepare(const platform::Value& message, double width, double baseHeight);

    // The runs a comment line shows: "name:" as one run, then the comment's text.
    static platform::Value commentRuns(const platform::Value& comment);
    static std::string commentName(const platform::Value& comment);
    static int shownPictures(const platform::Value& message);
    static int shownComments(const platform::Value& message);
    static bool showsAllCommentsLink(const platform::Value& message);
    static std::string heightText(double height);
};
