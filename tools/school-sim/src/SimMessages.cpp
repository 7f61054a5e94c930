/*
 * Builds the sample school's chat replies in code. replyFor routes a request by its path to poll,
 * send or picture and returns nothing for any other path, so the caller can answer it another way.
 * send makes the sender's message, keeps any uploaded picture under a "files/talk/" path and
 * queues the partner's answer for that sender. poll hands out the sample batch and then empties
 * that user's queue, and picture serves the stored bytes. The three share served_, queued_,
 * pictures_ and nextId_ under one mutex.
 */
#include "SimMessages.h"

#include "SimRequest.h"

#include "platform/base/JsonCodec.h"

namespace schoolsim {

using platform::Value;

namespace {

constexpr std::string_view kPoll = "app/common/get_all_msg.action";
constexpr std::string_view kSend = "app/talk/send_msg.action";
constexpr std::string_view kPictures = "files/talk/";

constexpr const char* kColleagueId = "2001";
constexpr const char* kStudentId = "3001";
constexpr const char* kRequesterId = "2002";
constexpr long long kDay = 86400;

struct Person {
    const char* id;
    const char* name;
};
const Person kPeople[] = {{"7", "张老师"}, {kColleagueId, "李老师"}, {kRequesterId, "赵老师"}, {kStudentId, "王小明"}};

// An id not in kPeople gets a name built from the id itself, so every sender still has a display
// name.
std::string nameOf(const std::string& id)
{
    for (const Person& person : kPeople)
        if (id == person.id) return person.name;
    return "用户" + id;
}

// Local time, as the server writes its dates.
std::string dateText(std::time_t moment)
{
    // localtime_r writes into the local parts rather than a shared static buffer, so replies built
    // on different threads do not overwrite each other's dates.
    std::tm parts{};
    localtime_r(&moment, &parts);
    char text[32];
    // The format yields 17 characters, which fit in 32 with the terminator.
    std::strftime(text, sizeof text, "%Y%m%d %H:%M:%S", &parts);
    return text;
}

Value message(const std::string& id, long long kind, long long contentType, const std::string& content,
              const std::string& sender, std::time_t sent, const std::string& baseUrl)
{
    return Value::dict({{"id", id},
                        {"msgType", kind},
                        {"contentType", contentType},
                        {"content", content},
                        {"sendUserId", sender},
                        {"sendUserName", nameOf(sender)},
                        {"sendUserPic", baseUrl + "files/avatars/" + sender + ".png"},
                        {"sendDate", dateText(sent)}});
}

SimReply messageSuccess(const Value& result)
{
    // Every chat reply uses this envelope, with STATUS 0 and an empty ERRMSG around the result.
    return SimReply::json(platform::JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"ERRMSG", ""}, {"result", result}})));
}

}  // namespace

Value SimMessages::sampleBatch(const std::string& userId, std::time_t now, const std::string& baseUrl)
{
    // The user id goes into each message id, so batches served to different users never share ids.
    const std::string prefix = "sample-" + userId + "-";
    auto item = [&](int n, long long kind, long long contentType, const std::string& content, const char* sender,
                    std::time_t sent) {
        return message(prefix + std::to_string(n), kind, contentType, content, sender, sent, baseUrl);
    };
    // Times count back from now, so item 1 is dated now - 2*86400 - 3600 = now - 176400 seconds.
    // The array order is not strictly by time: item 5 (now - 900) comes before item 6 (now -
    // 1200).
    return Value::array({
        item(1, 1, 1, "张老师好，下周的教研活动改到周三下午了[微笑]", kColleagueId, now - 2 * kDay - 3600),
        item(2, 1, 3, "以上是两天前的消息", kColleagueId, now - 2 * kDay - 3500),
        item(3, 1, 1, "这是上次公开课的板书，您看看[呲牙]", kColleagueId, now - kDay - 1800),
        item(4, 1, 2, baseUrl + "files/course/board-1.png", kColleagueId, now - kDay - 1790),
        item(5, 1, 1, "明天上午的课我和您换一下，可以吗？[疑问][疑问]", kColleagueId, now - 900),
        item(6, 1, 1, "老师，作业第三题我不太会做", kStudentId, now - 1200),
        item(7, 1, 1, "能不能在答疑课上讲一下？[可爱]", kStudentId, now - 1100),
        item(8, 2, 1, "我是赵老师，想加您为好友", kRequesterId, now - 600),
        item(9, 5, 1, "3", kColleagueId, now - 60),
        item(10, 6, 1, "2", kColleagueId, now - 60),
    });
}

std::optional<SimReply> SimMessages::replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl)
{
    // The paths must match exactly, so the caller passes them without a leading "/" or a query.
    if (path == kPoll) return poll(request, baseUrl);
    if (path == kSend) return send(request, baseUrl);
    // substr clamps to the path's length, so a path shorter than the prefix simply fails the
    // comparison.
    if (path.substr(0, kPictures.size()) == kPictures) return picture(path);
    return std::nullopt;
}

std::optional<SimReply> SimMessages::poll(const SimRequest& request, const std::string& baseUrl)
{
    const std::string user = request.field("id");
    std::lock_guard<std::mutex> lock(mutex_);
    Value items = Value::array();
    // The insert runs only when the batch is on and the user is known. It succeeds once per user,
    // so a user is never marked served while the batch is off.
    if (sampleBatch_ && !user.empty() && served_.insert(user).second)
        items = sampleBatch(user, std::time(nullptr), baseUrl);
    // Queued answers follow the batch and are erased, so each one is delivered once.
    if (auto queued = queued_.find(user); queued != queued_.end()) {
        for (const Value& answer : queued->second.elements()) items.append(answer);
        queued_.erase(queued);
    }
    // With nothing to bring, the poll is declined and the caller falls back to its other replies.
    if (items.count() == 0) return std::nullopt;
    return messageSuccess(items);
}

SimReply SimMessages::send(const SimRequest& request, const std::string& baseUrl)
{
    const std::string user = request.field("id");
    const std::string partner = request.field("bisId");
    const bool isPicture = request.field("talkType") == "2";
    const std::time_t now = std::time(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    // nextId_ is incremented under the lock, so ids stay unique across concurrent sends.
    const std::string id = "sim-msg-" + std::to_string(nextId_++);
    std::string content = request.field("talkContent");
    if (isPicture) {
        const std::string path = std::string(kPictures) + id + ".png";
        // Only the first uploaded file is kept. With no upload, the path still serves an empty
        // body.
        pictures_[path] = request.files.empty() ? std::string() : request.files.front().bytes;
        content = baseUrl + path;
    }
    Value made = message(id, 1, isPicture ? 2 : 1, content, user, now, baseUrl);
    const std::string answer = isPicture ? "图片收到了，谢谢[微笑]" : "收到：" + content;
    // try_emplace leaves an existing queue untouched, so answers pile up in send order. Each
    // answer is dated one second after its message and credited to the partner.
    auto [queued, fresh] = queued_.try_emplace(user, Value::array());
    queued->second.append(message(id + "-answer", 1, 1, answer, partner, now + 1, baseUrl));
    return messageSuccess(made);
}

std::optional<SimReply> SimMessages::picture(std::string_view path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = pictures_.find(std::string(path));
    // Pictures are served only for paths a send created.
    if (found == pictures_.end()) return std::nullopt;
    return SimReply::text(found->second, "image/png");
}

}  // namespace schoolsim
