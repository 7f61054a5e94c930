#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class FormRequest;
class ViewController;
}  // namespace platform

// The automatic check-in of the student role, run for the main screen: the day's check-in
// windows (`SignTimeItem`s: `id`, `signBeginTime`, `signEndTime` as "yyyyMMdd HH:mm" in local
// time, and the local `finish`) fetched once a day and kept in the key-to-file cache, and a
// check-in request at each window's begin, middle and end carrying the Wi-Fi identity and the
// position. In the teacher role every entry point returns without effect.
//
// The screen sends the requests and owns the delayed calls (so they keep it alive); its
// handleRequest hands every reply here first.
class StudentCheckin {
public:
    static constexpr int kTagSignList = 9527;
    static constexpr int kTagCheckin = 9528;
    static constexpr const char* kSignListPath = "app/common/get_stu_sign_time.action";
    static constexpr const char* kCheckinPath = "app/course/stu_auto_sign.action";
    static constexpr const char* kCheckinSuccess = "checkinSuccess";
    // The name of the delayed calls on the screen.
    static constexpr const char* kAutoCheckinCall = "autoCheckin:";
    static constexpr const char* kUnknownRouter = "00:B0:C6:1C:FB:19";
    static constexpr const char* kDefaultLatitude = "39.99942";
    static constexpr const char* kDefaultLongitude = "116.338022";

    explicit StudentCheckin(platform::ViewController& screen);
    StudentCheckin(const StudentCheckin&) = delete;
    StudentCheckin& operator=(const StudentCheckin&) = delete;
    ~StudentCheckin();

    // Today's list from the cache when it is today's (then setTask), else from the server. The
    // cached list is read off the run loop; it is used on its return unless a later read, a
    // newer list from the server or a sign-out came first.
    void getSignTime();
    // Every check-in waiting for its time, and a cached read under way, is dropped (signing out).
    void cancelAll();
    // Schedules the check-ins of every open item of arraySignList and caches the list.
    void setTask();
    // One check-in for the item, unless the phone is no phone with a SIM card.
    void autoCheckin(const platform::Value& item);
    // Whether the request was one of this check-in's; its reply is then handled.
    bool handleRequest(platform::FormRequest& request);

    // The `routerInfo` field: the Wi-Fi BSSID with every one-digit group padded.
    static std::string getMacAddress();
    static std::string paddedBssid(const std::string& bssid);
    // The stored position, or the defaults when it is missing or below 2.0.
    static std::string latitude();
    static std::string longitude();
    // "%@_todaySignList" with the user's id.
    static std::string cacheKey();
    // Whether the list's first item begins on the day of `now` (local time).
    static bool isTodaysList(const platform::Value& list, std::time_t now);

    // The day's `SignTimeItem`s in the server's order.
    platform::Value arraySignList;
    // The item of the most recent check-in request. Replies do not use it: each marks the
    // item its own request was sent for.
    platform::Value dictSel;

private:
    struct SentRequest {
        std::weak_ptr<platform::FormRequest> request;
        platform::Value item;   // absent for the day list
    };

    void readCachedList();
    void cachedListRead(const std::string& key, const platform::Value& list);
    void requestSignList();
    void scheduleCheckin(const platform::Value& item, double delaySeconds);
    void cancelCheckins(const platform::Value& item);
    void handleSignList(const platform::Value& result);
    void handleCheckin(const platform::Value& result, const platform::Value& item);
    void markFinished(const platform::Value& item);
    void writeCache() const;
    std::shared_ptr<void> target() const;

    platform::ViewController& screen_;
    std::vector<SentRequest> sent_;
    // Counts what replaces the list (reads begun, the server's lists, accepted check-ins,
    // sign-outs): a cached read acts only while it is the latest.
    std::uint64_t listSerial_ = 0;
};
