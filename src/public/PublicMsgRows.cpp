/*
 * Turns a raw public-account message into the record its row draws from. It copies the listed
 * fields, measures the text through DataUtils at the given width, and adds up the row height from
 * the head, the text, the rows of pictures, the comments shown and an optional "all comments"
 * link. Each comment is measured and stored with its own height text before the total reads those
 * heights back. Every height is written as a "%f" text.
 */
#include "public/PublicMsgRows.h"

#include "core/DataUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace platform;

namespace {

// "comments" is not in this list, so prepare sets it on the row separately.
constexpr const char* kMessageFields[] = {"commentNum", "content",     "createDate",    "createUserId",
                                          "picNum",     "pics",        "publicOrgId",   "publicOrgName",
                                          "publicOrgPic", "id"};
// These are kept on each prepared comment line, and "commentHeight" is added beside them.
constexpr const char* kCommentFields[] = {"content",      "createDate", "userId",         "userPicUrl",
                                          "publicOrgId",  "userNickName", "publicOrgMsgId", "id"};

// The named fields that came; absent ones stay absent.
template <size_t N>
Value copyFields(const Value& from, const char* const (&names)[N])
{
    Value to = Value::dict();
    for (const char* name : names)
        if (from.has(name)) to.set(name, from[name]);
    return to;
}

// The runs are laid out at the given width and their height in points is returned.
double measure(const Value& runs, double width) { return DataUtils::sharedInstance()->getContentSize(runs, width); }

}  // namespace

std::string PublicMsgRows::heightText(double height)
{
    char text[64];
    // "%f" always prints six decimals, so for example 12.5 becomes "12.500000".
    std::snprintf(text, sizeof text, "%f", height);
    return text;
}

std::string PublicMsgRows::commentName(const Value& comment) { return comment["userNickName"].toText() + ":"; }

Value PublicMsgRows::commentRuns(const Value& comment)
{
    Value runs = Value::array();
    runs.append(commentName(comment));
    DataUtils::sharedInstance()->getMessageRange(comment["content"].toText(), runs);
    return runs;
}

int PublicMsgRows::shownPictures(const Value& message)
{
    // The picture count is capped at nine, so twelve pictures count as 9.
    return std::min<int>(kMaxPictures, static_cast<int>(message["pics"].count()));
}

int PublicMsgRows::shownComments(const Value& message)
{
    // A negative or missing comment count shows no comments.
    const long long n = message["commentNum"].toInt();
    if (n <= 0) return 0;
    // The smallest of the claimed count, the cap and the comments carried is used. For example,
    // commentNum 7 with 3 carried gives 3, and commentNum 2 with 4 carried gives 2.
    return static_cast<int>(std::min<long long>({n, kMaxComments, static_cast<long long>(message["comments"].count())}));
}

bool PublicMsgRows::showsAllCommentsLink(const Value& message) { return message["commentNum"].toInt() > kMaxComments; }

Value PublicMsgRows::prepare(const Value& message, double width, double baseHeight)
{
    Value row = copyFields(message, kMessageFields);
    const double contentHeight = measure(DataUtils::sharedInstance()->getMessageArray(message["content"].toText()), width);
    double h = baseHeight + contentHeight;
    // Pictures sit three to a row, so 4 pictures take ceil(4/3) = 2 rows, which is 110 points.
    if (int p = shownPictures(message); p > 0) h += std::ceil(p / 3.0) * kPictureStep;

    const Value& comments = message["comments"];
    Value prepared = Value::array();
    // Comments are measured only when the message claims some. Otherwise the original array is
    // copied below, and shownComments returns 0 for it, so its heights are never read.
    if (message["commentNum"].toInt() > 0) {
        for (size_t i = 0; i < comments.count(); ++i) {
            const Value& comment = comments.at(i);
            double cc = measure(commentRuns(comment), width);
            Value line = copyFields(comment, kCommentFields);
            line.set("commentHeight", heightText(cc));
            prepared.append(line);
        }
    }
    // When the count is positive but nothing was carried, the list is empty and the original
    // "comments" value is kept if it exists.
    if (!prepared.empty())
        row.set("comments", prepared);
    else if (message.has("comments"))
        row.set("comments", comments);
    // This reads back the "%f" texts just stored. It uses the row's commentNum, which was copied
    // from the message.
    for (int i = 0; i < shownComments(row); ++i) h += row["comments"].at(static_cast<size_t>(i))["commentHeight"].toDouble();
    // The 40-point link row is added only when more than five comments exist.
    if (showsAllCommentsLink(row)) h += kAllCommentsLink;

    row.set("height", heightText(h));
    // contentHeight is narrowed to float before it is formatted, so its low digits can differ from
    // the value added into "height".
    row.set("contentHeight", heightText(static_cast<float>(contentHeight)));
    return row;
}
