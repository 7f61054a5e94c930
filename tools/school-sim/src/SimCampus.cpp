/*
 * Answers the school server's campus requests from tables and per-lesson state; handles() tells
 * whether a path is one of them and replyFor() dispatches on it. Room lists and the classroom
 * gateway come from fixed tables, and the lesson under way from two atomics set by SchoolSim, so
 * they need no lock. Roll calls live in a map keyed by courseSchedId. Each is created on first
 * mention and changed by flips and grants under mutex_, so later student lists and attendance
 * counts show the changes. Replies are JSON with STATUS 0 on success, or 1 with a message on
 * refusal.
 */
#include "SimCampus.h"

#include "SimRequest.h"

#include "platform/base/JsonCodec.h"

namespace schoolsim {

using platform::Value;

namespace {

constexpr std::string_view kStudentList = "app/course/get_stu_list.action";
constexpr std::string_view kAttendance = "app/signcount/get_course_attendance.htm";
constexpr std::string_view kFlip = "app/course/teacher_roll_call.action";
constexpr std::string_view kGrant = "app/course/grant_sign.action";
constexpr std::string_view kBuildings = "app/course/get_building_list.action";
constexpr std::string_view kGateway = "app/tavrin/get_gateway_by_room_id.action";
constexpr std::string_view kLessonUnderWay = "app/service/get_socket_info.action";

// Two students share a name; the first six are signed.
const char* const kStudents[] = {"张三", "李四", "王芳", "王芳", "赵敏", "Tom",
                                 "陈晨", "刘洋", "孙悦", "周杰", "吴磊", "郑爽"};
// Rows with an index below this start signed: the first six of twelve.
constexpr int kSigned = 6;
// Index 2 is the third student, whose stuId is "903".
constexpr int kHolder = 2;   // the student holding the sign-assistant right at first

struct Room {
    int id;
    int parent;   // 0 for a building
    const char* name;
};
// Buildings (type 1), their floors (type 2) and classrooms (type 3); ids are numbers, as the
// school server sends them.
const Room kBuildingRooms[] = {{1, 0, "第一教学楼"}, {2, 0, "第二教学楼"}, {3, 0, "实验楼"}};
const Room kFloorRooms[] = {{11, 1, "一层"}, {12, 1, "二层"}, {21, 2, "一层"}, {22, 2, "二层"}, {31, 3, "三层"}};
const Room kClassRooms[] = {{101, 11, "A101"}, {102, 11, "A102"}, {121, 12, "A201"}, {211, 21, "B103"},
                            {221, 22, "B203"}, {311, 31, "C305"}, {312, 31, "C306"}};

SimReply jsonReply(const Value& body) { return SimReply::json(platform::JsonCodec::serialize(body)); }

// With no argument the reply carries only STATUS and ERRMSG.
SimReply success(Value result = Value())
{
    Value body = Value::dict({{"STATUS", 0}, {"ERRMSG", ""}});
    if (!result.isAbsent()) body.set("result", std::move(result));
    return jsonReply(body);
}

SimReply refusal(const char* message) { return jsonReply(Value::dict({{"STATUS", 1}, {"ERRMSG", message}})); }

template <size_t N>
Value roomsUnder(const Room (&rooms)[N], int parent, bool anyParent)
{
    Value rows = Value::array();
    for (const Room& room : rooms)
        if (anyParent || room.parent == parent) rows.append(Value::dict({{"id", room.id}, {"name", room.name}}));
    return rows;
}

SimReply rooms(const SimRequest& request)
{
    const std::string type = request.field("type");
    // A missing or non-numeric dorm_id parses as 0, which matches no floor or classroom, so types
    // 2 and 3 then give an empty list.
    const int parent = std::atoi(request.field("dorm_id").c_str());
    // Buildings ignore dorm_id; type "2" with dorm_id 1 lists floors 11 and 12.
    if (type == "1") return success(roomsUnder(kBuildingRooms, 0, true));
    if (type == "2") return success(roomsUnder(kFloorRooms, parent, false));
    if (type == "3") return success(roomsUnder(kClassRooms, parent, false));
    return refusal("类型错误");
}

}  // namespace

bool SimCampus::handles(std::string_view path)
{
    for (std::string_view known : {kStudentList, kAttendance, kFlip, kGrant, kBuildings, kGateway, kLessonUnderWay})
        if (path == known) return true;
    return false;
}

SimReply SimCampus::replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl)
{
    if (path == kBuildings) return rooms(request);
    if (path == kGateway) return success(Value::dict({{"deviceIp", "127.0.0.1"}, {"roomId", request.field("roomId")}}));
    if (path == kLessonUnderWay) return lessonUnderWay();
    // The paths above read only constant tables or atomics; the roll-call paths below share
    // rollCalls_ and need the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (path == kStudentList) return studentList(request, baseUrl);
    if (path == kAttendance) return attendance(request);
    if (path == kFlip) return flip(request);
    // Any other path is treated as a grant, so callers check handles() first.
    return grant(request);
}

SimCampus::RollCall& SimCampus::rollCallOf(const std::string& courseSchedId)
{
    // The first mention of a lesson builds its roll call; later calls return the same one with its
    // changes.
    auto [it, made] = rollCalls_.try_emplace(courseSchedId);
    if (!made) return it->second;
    it->second.rows = Value::array();
    for (int i = 0; i < static_cast<int>(std::size(kStudents)); ++i) {
        const std::string n = std::to_string(i + 1);
        // For lesson "12" the third row is id "12-3", stuId "903", picture "files/avatars/3.png".
        it->second.rows.append(Value::dict({{"id", courseSchedId + "-" + n},
                                            {"stuId", "90" + n},
                                            {"stuName", kStudents[i]},
                                            {"stuPicUrl", "files/avatars/" + n + ".png"},
                                            {"signStatus", i < kSigned ? "1" : "0"},
                                            {"courseSchedId", courseSchedId}}));
    }
    it->second.power = "90" + std::to_string(kHolder + 1);
    return it->second;
}

SimReply SimCampus::studentList(const SimRequest& request, const std::string& baseUrl)
{
    RollCall& call = rollCallOf(request.field("courseSchedId"));
    for (const Value& row : call.rows.elements())
        if (row["stuPicUrl"].toText().rfind("files/", 0) == 0) row.set("stuPicUrl", baseUrl + row["stuPicUrl"].toText());
    Value body = Value::dict({{"STATUS", 0}, {"ERRMSG", ""}, {"power", call.power}});
    // A deep copy, so the reply does not share the rows that later flips change.
    body.set("result", call.rows.deepCopy());
    return jsonReply(body);
}

SimReply SimCampus::attendance(const SimRequest& request)
{
    RollCall& call = rollCallOf(request.field("courseSchedId"));
    int signedNum = 0;
    // A fresh roll call gives totalNum 12, signedNum 6, unsignedNum 6.
    for (const Value& row : call.rows.elements()) signedNum += row["signStatus"].toText() == "1";
    const int total = static_cast<int>(call.rows.count());
    return success(Value::array(
        {Value::dict({{"totalNum", total}, {"signedNum", signedNum}, {"unsignedNum", total - signedNum}})}));
}

SimReply SimCampus::flip(const SimRequest& request)
{
    const std::string signId = request.field("stuSignId");
    // stuSignId "12-3" names lesson "12"; an id without a dash is taken whole as the lesson.
    const std::string lesson = signId.substr(0, signId.rfind('-'));
    for (const Value& row : rollCallOf(lesson).rows.elements()) {
        if (row["id"].toText() != signId) continue;
        // Any rollCallStatus other than "1" unsigns the student.
        row.set("signStatus", request.field("rollCallStatus") == "1" ? "1" : "0");
        return success();
    }
    return refusal("没有该学生");
}

SimReply SimCampus::grant(const SimRequest& request)
{
    RollCall& call = rollCallOf(request.field("courseSchedId"));
    const std::string assistant = request.field("signAssistantId");
    // signAssistantId "0" withdraws the right, leaving power empty in later student lists.
    call.power = assistant == "0" ? "" : assistant;
    return success();
}

SimReply SimCampus::lessonUnderWay() const
{
    // courseSchedId "0" with nothing else tells the client no lesson is under way.
    if (noLessonUnderWay_) return success(Value::dict({{"courseSchedId", "0"}}));
    return success(Value::dict({{"host", "127.0.0.1"},
                                {"port", std::to_string(classroomPort_.load())},
                                {"courseSchedId", "12"},
                                {"courseId", "301"},
                                {"classRoomGateWay", "127.0.0.1"},
                                {"classRoomName", "A101"},
                                {"id", "5"}}));
}

}  // namespace schoolsim
