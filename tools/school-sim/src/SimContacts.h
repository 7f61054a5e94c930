#pragma once

#include "SimScript.h"

#include "platform/base/Value.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace schoolsim {

struct SimRequest;

// The sample school's people and comments, answered in code because users change them: the
// friends of both roles (filed under letters), a teacher's colleagues and a student's
// teachers, the user searches (by nickname), a teacher's work mates by school, and the
// comments of the lesson notes and public-account messages. A message's comments start as its
// fixture file's (read once, when first asked for). Comments added or deleted and friends
// deleted hold for the simulator's run, so later lists show them.
class SimContacts {
public:
    // The `result` of the data file P.V.json, absent when there is none.
    using FixtureResult = std::function<platform::Value(std::string_view path, const std::string& selector)>;

    explicit SimContacts(FixtureResult fixtureResult = {});

    static bool handles(std::string_view path);
    SimReply replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl);

private:
    SimReply friends(const platform::Value& list) const;
    SimReply search(const SimRequest& request, const platform::Value& pool) const;
    SimReply deleteFriend(const SimRequest& request);
    SimReply comments(const std::string& key, const std::string& baseUrl) const;
    // A message's comments from its fixture, the first time its list is asked for.
    void seedComments(const std::string& key, std::string_view path, const std::string& selector);
    SimReply addComment(const SimRequest& request, const std::string& key);
    SimReply deleteComment(const std::string& commentId);

    FixtureResult fixtureResult_;
    std::mutex mutex_;
    platform::Value teacherStudents_, studentFriends_, teacherColleagues_, studentTeachers_;
    platform::Value students_, teachers_, workMates_;
    // Comments by "note:<id>" or "message:<id>".
    platform::Value comments_;
    int nextCommentId_ = 9000;
};

}  // namespace schoolsim
