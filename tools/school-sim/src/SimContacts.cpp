/*
 * Answers the friend, search and comment requests from lists built in the constructor and changed
 * in memory under one mutex, so deletions and added comments show in later replies. replyFor()
 * dispatches on the path. Comment lists share one dictionary keyed "note:<id>" or "message:<id>",
 * and a message's list is seeded once from the fixture callback the first time it is read. Replies
 * are serialized JSON in which the base token is replaced by the server's base URL where one is
 * passed.
 */
#include "SimContacts.h"

#include "SimRequest.h"

#include "platform/base/JsonCodec.h"

#include <algorithm>
#include <ctime>

namespace schoolsim {

using platform::Value;

namespace {

constexpr std::string_view kTeacherStudents = "app/friend/teacher_get_stu_friend_list.action";
constexpr std::string_view kStudentFriends = "app/friend/stu_get_stu_friend_list.action";
constexpr std::string_view kTeacherColleagues = "app/friend/teacher_get_teacher_friend_list.action";
constexpr std::string_view kStudentTeachers = "app/friend/stu_get_teacher_friend_list.action";
constexpr std::string_view kDeleteFriend = "app/friend/del_friend.action";
constexpr std::string_view kSearchStudents = "app/friend/search_student_user.action";
constexpr std::string_view kSearchTeachers = "app/friend/search_teacher_user.action";
constexpr std::string_view kWorkMates = "app/friend/teacher_get_work_mate.action";
constexpr std::string_view kNoteComments = "app/course/get_course_note_comment_list.action";
constexpr std::string_view kNoteCommentAdd = "app/course/add_course_note_comment.action";
constexpr std::string_view kNoteCommentDelete = "app/course/del_course_note_comment.action";
constexpr std::string_view kMessageComments = "app/publicorg/get_public_org_comment_list.action";
constexpr std::string_view kMessageCommentAdd = "app/publicorg/add_public_org_msg_comment.action";
constexpr std::string_view kMessageCommentDelete = "app/publicorg/del_public_org_comment.action";
// A placeholder in reply text that contactJsonReply swaps for the server's base URL.
constexpr const char* kBase = "${SIM_BASE}";

SimReply contactJsonReply(const Value& body, const std::string& baseUrl = {})
{
    std::string text = platform::JsonCodec::serialize(body);
    // Scanning resumes after the inserted URL, so a URL that itself contains the token is not
    // expanded again; with no baseUrl the token is simply removed.
    for (size_t at = text.find(kBase); at != std::string::npos; at = text.find(kBase, at + baseUrl.size()))
        text.replace(at, std::string_view(kBase).size(), baseUrl);
    return SimReply::json(std::move(text));
}

SimReply contactSuccess(Value result = Value(), const std::string& baseUrl = {})
{
    Value body = Value::dict({{"STATUS", 0}, {"ERRMSG", ""}});
    if (!result.isAbsent()) body.set("result", std::move(result));
    return contactJsonReply(body, baseUrl);
}

// STATUS 2 is the empty answer, given to a search with no hits.
SimReply noData() { return contactJsonReply(Value::dict({{"STATUS", 2}, {"ERRMSG", "暂无数据"}})); }

// id and userId carry the same number; indexChar is set only when a letter is given, as in the
// student lists.
Value user(int id, const char* name, const char* letter, int friendStatus)
{
    Value row = Value::dict({{"id", id},
                             {"userId", id},
                             {"nickName", name},
                             {"picUrl", ""},
                             {"friendStatus", friendStatus},
                             {"friendAuth", "1"},
                             {"noteAuth", "1"},
                             {"schoolCode", "10001"}});
    if (letter) row.set("indexChar", letter);
    return row;
}

Value comment(int id, int userId, const char* name, const char* content, const char* date)
{
    return Value::dict({{"id", id},
                        {"content", content},
                        {"createDate", date},
                        {"commentUserId", userId},
                        {"commentUserName", name},
                        {"commentUserPicUrl", ""},
                        {"userId", userId},
                        {"userNickName", name},
                        {"userPicUrl", ""}});
}

std::string nowText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The same "YYYYmmdd HH:MM:SS" form as the seeded comments' dates.
    std::strftime(text, sizeof text, "%Y%m%d %H:%M:%S", &local);
    return text;
}

// A user who takes friends without a verification note.
Value withoutVerification(Value row)
{
    row.set("friendAuth", "0");
    return row;
}

// User id "7" gets the teacher's name; every other id gets the generic classmate name.
const char* contactNameOf(const std::string& userId) { return userId == "7" ? "张老师" : "同学"; }

}  // namespace

SimContacts::SimContacts(FixtureResult fixtureResult) : fixtureResult_(std::move(fixtureResult))
{
    teacherStudents_ = Value::array({user(22, "王同学", "W", 1), user(21, "李同学", "L", 1), user(23, "赵同学", "Z", 1),
                                     user(24, "王芳", "W", 1), user(25, "陈晨", "C", 1), user(26, "Tom", "T", 1)});
    studentFriends_ = Value::array({user(21, "李同学", "L", 1), user(23, "赵同学", "Z", 1), user(27, "孙悦", "S", 1),
                                    user(25, "陈晨", "C", 1)});
    teacherColleagues_ = Value::array({user(31, "刘老师", nullptr, 1), user(32, "陈老师", nullptr, 1),
                                       user(33, "周老师", nullptr, 2)});
    studentTeachers_ = Value::array({user(7, "张老师", nullptr, 1), user(34, "李老师", nullptr, 0)});
    students_ = Value::array({user(22, "王同学", nullptr, 1), user(24, "王芳", nullptr, 1), user(28, "王磊", nullptr, 0),
                              user(29, "吴磊", nullptr, 0), user(30, "郑爽", nullptr, 2)});
    teachers_ = Value::array({user(31, "刘老师", nullptr, 1), user(34, "李老师", nullptr, 0),
                              user(35, "王老师", nullptr, 0), user(36, "王教授", nullptr, 2)});
    auto school = [](const char* name, const char* picture, Value mates) {
        return Value::dict({{"school", Value::dict({{"schoolName", name}, {"picUrl", picture}})}, {"userList", mates}});
    };
    // Grouped by school, each with its user list; the third school has none, and one mate takes
    // friends without verification.
    workMates_ = Value::array({
        school("示范大学", "${SIM_BASE}files/course/board-1.png",
               Value::array({user(31, "刘老师", nullptr, 1), user(35, "王老师", nullptr, 0), withoutVerification(user(37, "何老师", nullptr, 0))})),
        school("第二中学", "", Value::array({user(38, "高老师", nullptr, 0), user(32, "陈老师", nullptr, 1)})),
        school("实验小学", "", Value::array()),
    });
    // Only note 5003 starts with comments; other notes start empty, and message lists come from
    // the fixture.
    comments_ = Value::dict({
        {"note:5003", Value::array({comment(8001, 21, "李同学", "讲得真好[微笑]", "20260103 10:10:00"),
                                    comment(8002, 22, "王同学", "请问第二题怎么做[发呆][发呆]", "20260103 10:20:00"),
                                    comment(8003, 7, "张老师", "课后来办公室[得意]", "20260103 10:30:00"),
                                    comment(8004, 23, "赵同学", "收到，谢谢老师[害羞]", "20260103 10:40:00"),
                                    comment(8005, 24, "钱同学", "这节课的笔记很清楚[色色]，期末复习就靠它了[呲牙]",
                                            "20260103 10:50:00"),
                                    comment(8006, 7, "张老师", "第三题也可以用夹逼定理[微笑]", "20260103 11:00:00"),
                                    comment(8007, 25, "孙同学", "明白了，谢谢[呲牙]", "20260103 11:10:00")})},
    });
}

bool SimContacts::handles(std::string_view path)
{
    for (std::string_view known : {kTeacherStudents, kStudentFriends, kTeacherColleagues, kStudentTeachers,
                                   kDeleteFriend, kSearchStudents, kSearchTeachers, kWorkMates, kNoteComments,
                                   kNoteCommentAdd, kNoteCommentDelete, kMessageComments, kMessageCommentAdd,
                                   kMessageCommentDelete})
        if (path == known) return true;
    return false;
}

SimReply SimContacts::replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl)
{
    // One lock for the whole request, since every branch reads or changes the shared lists.
    std::lock_guard lock(mutex_);
    if (path == kTeacherStudents) return friends(teacherStudents_);
    if (path == kStudentFriends) return friends(studentFriends_);
    if (path == kTeacherColleagues) return friends(teacherColleagues_);
    if (path == kStudentTeachers) return friends(studentTeachers_);
    if (path == kDeleteFriend) return deleteFriend(request);
    if (path == kSearchStudents) return search(request, students_);
    if (path == kSearchTeachers) return search(request, teachers_);
    // The only friend list given the base URL, for the school picture that holds the token.
    if (path == kWorkMates) return contactSuccess(workMates_, baseUrl);
    // A picture is taken and answered with a sample picture's address.
    const std::string note = "note:" + request.field("courseNoteId");
    const std::string messageId = request.field("publicOrgMsgId");
    const std::string message = "message:" + messageId;
    if (path == kNoteComments) return comments(note, baseUrl);
    if (path == kMessageComments) {
        // Seeded before the read, so the first list of a message already holds the fixture's
        // comments.
        seedComments(message, path, messageId);
        return comments(message, baseUrl);
    }
    if (path == kNoteCommentAdd) return addComment(request, note);
    if (path == kMessageCommentAdd) return addComment(request, message);
    if (path == kNoteCommentDelete) return deleteComment(request.field("courseNoteCommentId"));
    // Any remaining path is a message comment deletion, so callers check handles() first.
    return deleteComment(request.field("publicOrgCommentId"));
}

SimReply SimContacts::friends(const Value& list) const { return contactSuccess(list); }

SimReply SimContacts::search(const SimRequest& request, const Value& pool) const
{
    const std::string keyword = request.field("keywords");
    Value found = Value::array();
    for (const Value& row : pool.elements())
        if (!keyword.empty() && row["nickName"].toText().find(keyword) != std::string::npos) found.append(row);
    return found.empty() ? noData() : contactSuccess(found);
}

SimReply SimContacts::deleteFriend(const SimRequest& request)
{
    const std::string id = request.field("delUserId");
    // Removes the id from all four friend lists, not only the one it came from; an unknown id
    // still answers success.
    for (const Value& list : {teacherStudents_, studentFriends_, teacherColleagues_, studentTeachers_})
        for (size_t i = list.count(); i-- > 0;)
            if (list.at(i)["id"].toText() == id) list.removeAt(i);
    return contactSuccess();
}

SimReply SimContacts::comments(const std::string& key, const std::string& baseUrl) const
{
    Value list = comments_[key];
    // A key never set gives a non-array, answered as an empty list.
    return contactSuccess(list.isArray() ? list : Value::array(), baseUrl);
}

void SimContacts::seedComments(const std::string& key, std::string_view path, const std::string& selector)
{
    // Runs at most once per key: a stored list, even an empty one, stops later fixture calls, and
    // so does a comment added to a message before its list is first read.
    if (comments_.has(key) || !fixtureResult_ || selector.empty()) return;
    Value seeded = fixtureResult_(path, selector);
    // A non-array fixture result is stored as an empty list.
    comments_.set(key, seeded.isArray() ? seeded : Value::array());
}

SimReply SimContacts::addComment(const SimRequest& request, const std::string& key)
{
    // A note or message with no list yet gets one, so the first comment can be appended.
    if (!comments_[key].isArray()) comments_.set(key, Value::array());
    const std::string userId = request.field("id");
    // Ids count up from the last one given; the user id goes through atoi, so a non-number gives
    // 0.
    Value added = comment(++nextCommentId_, std::atoi(userId.c_str()), contactNameOf(userId), "", nowText().c_str());
    // The content comes from the request after the row is built, replacing the empty placeholder.
    added.set("content", request.field("content"));
    comments_[key].append(added);
    // The reply carries no result; the comment shows in the next list.
    return contactSuccess();
}

SimReply SimContacts::deleteComment(const std::string& commentId)
{
    // Searches every note and message list, removing each comment with that id wherever it is; no
    // match still answers success.
    for (const auto& [key, list] : comments_.items())
        for (size_t i = list.count(); i-- > 0;)
            if (list.at(i)["id"].toText() == commentId) list.removeAt(i);
    return contactSuccess();
}

}  // namespace schoolsim
