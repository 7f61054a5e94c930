#include "core/shell/StudentCheckin.h"

#include "core/DateFormat.h"
#include "core/LoginStore.h"
#include "core/OwnUserRecord.h"
#include "core/ReplyEnvelope.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/WifiInfo.h"
#include "platform/net/FormRequest.h"
#include "platform/net/OffLoopJson.h"
#include "platform/net/TransferLimits.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr const char* kPhoneModel = "iPhone";
constexpr double kLeastPosition = 2.0;

// A position that is missing, or below 2.0 (no fix yet reads as 0), gives the default.
std::string positionOrDefault(const std::string& stored, const char* fallback)
{
    if (stored.empty() || Value(stored).toDouble() < kLeastPosition) return fallback;
    return stored;
}

bool hasSimCard()
{
    auto carrier = DeviceInfo::subscriberCarrier();
    if (!carrier) return false;
    if (!carrier->mobileNetworkCode || carrier->mobileNetworkCode->empty()) return false;
    return !carrier->carrierName.empty();
}

std::time_t today() { return static_cast<std::time_t>(RunLoop::main().wallNow()); }

}  // namespace

StudentCheckin::StudentCheckin(ViewController& screen) : screen_(screen) {}

// Pending calls keep the screen, and so this object, alive: none is left when it goes.
StudentCheckin::~StudentCheckin() = default;

std::string StudentCheckin::paddedBssid(const std::string& bssid)
{
    std::string padded;
    size_t start = 0;
    while (true) {
        size_t colon = bssid.find(':', start);
        size_t length = (colon == std::string::npos ? bssid.size() : colon) - start;
        if (length == 1) padded += '0';
        padded.append(bssid, start, length);
        if (colon == std::string::npos) break;
        padded += ':';
        start = colon + 1;
    }
    return padded;
}

std::string StudentCheckin::getMacAddress()
{
    auto interfaces = WifiInfo::supportedInterfaces();
    if (interfaces.empty()) return kUnknownRouter;
    auto info = WifiInfo::currentNetworkInfo(interfaces.front());
    if (!info || !info->isDict()) return kUnknownRouter;
    const Value& bssid = (*info)["BSSID"];
    if (bssid.isNothing()) return "";
    return paddedBssid(bssid.toText());
}

std::string StudentCheckin::latitude() { return positionOrDefault(LoginStore::latitude(), kDefaultLatitude); }

std::string StudentCheckin::longitude() { return positionOrDefault(LoginStore::longitude(), kDefaultLongitude); }

std::string StudentCheckin::cacheKey() { return OwnUserRecord::read().id().description() + "_todaySignList"; }

bool StudentCheckin::isTodaysList(const Value& list, std::time_t now)
{
    std::string begin = list[size_t{0}]["signBeginTime"].toText();
    // A shorter text names no day, so the list is fetched again.
    if (begin.size() < 8) return false;
    return begin.compare(0, 8, DateFormat("yyyyMMdd").format(now)) == 0;
}

void StudentCheckin::getSignTime()
{
    if (!LoginStore::hasLogin()) return;
    if (LoginStore::schoolServiceURL().empty()) return;
    if (LoginStore::isTeacher()) return;
    readCachedList();
}

// The kept list may run to megabytes, so its read and parse stay off the run loop.
void StudentCheckin::readCachedList()
{
    const std::uint64_t serial = ++listSerial_;
    const std::string key = cacheKey();
    std::weak_ptr<void> screen = target();
    OffLoopJson::readKept(KeyFileCache::shared(), key, TransferLimits::kJsonReplyBytes,
                          [this, screen, serial, key](std::string, Value list) {
                              // Gone with its screen, or outdated by what replaced the list since.
                              if (!screen.lock() || serial != listSerial_) return;
                              cachedListRead(key, list);
                          });
}

void StudentCheckin::cachedListRead(const std::string& key, const Value& list)
{
    // The read was for this user in the student role, signed in to a school.
    if (!LoginStore::hasLogin() || LoginStore::schoolServiceURL().empty() || LoginStore::isTeacher()) return;
    if (key != cacheKey()) return;
    arraySignList = list.isArray() ? list : Value();
    if (!arraySignList.empty() && isTodaysList(arraySignList, today()))
        setTask();
    else
        requestSignList();
}

void StudentCheckin::setTask()
{
    if (LoginStore::isTeacher()) return;
    const DateFormat format("yyyyMMdd HH:mm");
    const double now = RunLoop::main().wallNow();
    // A copy of the handles: an immediate check-in may not change the list under the loop.
    const ValueArray items = arraySignList.isArray() ? arraySignList.elements() : ValueArray();
    for (const Value& item : items) {
        if (item["finish"].toBool()) continue;
        auto begin = format.parse(item["signBeginTime"].toText());
        auto end = format.parse(item["signEndTime"].toText());
        if (!begin || !end) continue;   // times that name no moment schedule nothing
        const double b = static_cast<double>(*begin) - now;
        const double e = static_cast<double>(*end) - now;
        if (b < 0 && e < 0) {
            item.set("finish", true);
        } else if (b > 0) {
            // Equal items of an earlier run would otherwise check in twice.
            cancelCheckins(item);
            scheduleCheckin(item, b);
            scheduleCheckin(item, e);
            scheduleCheckin(item, b + (e - b) / 2);
        } else {
            autoCheckin(item);
            scheduleCheckin(item, e);
        }
    }
    writeCache();
}

void StudentCheckin::autoCheckin(const Value& item)
{
    if (!hasSimCard()) return;
    if (DeviceInfo::modelName() != kPhoneModel) return;
    std::string lat = latitude();
    std::string lon = longitude();
    if (LoginStore::isTeacher()) return;
    dictSel = item;
    auto request = ServerRequest::signedIn(&screen_, kCheckinPath)
                       .field("routerInfo", getMacAddress())
                       .field("longitude", lon)
                       .field("latitude", lat)
                       .field("courseSchedId", item["id"])
                       .send(kTagCheckin);
    sent_.push_back({request, item});
}

void StudentCheckin::requestSignList()
{
    auto request = ServerRequest::signedIn(&screen_, kSignListPath)
                       .field("routerInfo", getMacAddress())
                       .field("longitude", longitude())
                       .field("latitude", latitude())
                       .send(kTagSignList);
    sent_.push_back({request, Value()});
}

std::shared_ptr<void> StudentCheckin::target() const { return screen_.weak_from_this().lock(); }

void StudentCheckin::scheduleCheckin(const Value& item, double delaySeconds)
{
    auto screen = target();
    if (!screen) return;
    RunLoop::main().performAfter(screen, kAutoCheckinCall, item, seconds(std::max(delaySeconds, 0.0)),
                                 [this](const Value& argument) { autoCheckin(argument); });
}

void StudentCheckin::cancelAll()
{
    ++listSerial_;
    if (auto screen = target()) RunLoop::main().cancelPerform(screen.get(), kAutoCheckinCall);
}

void StudentCheckin::cancelCheckins(const Value& item)
{
    if (auto screen = target()) RunLoop::main().cancelPerform(screen.get(), kAutoCheckinCall, item);
}

bool StudentCheckin::handleRequest(FormRequest& request)
{
    auto found = std::find_if(sent_.begin(), sent_.end(),
                              [&](const SentRequest& sent) { return sent.request.lock().get() == &request; });
    if (found == sent_.end()) return false;
    if (!request.failed() && !request.succeeded()) return true;
    Value item = found->item;
    sent_.erase(found);
    std::erase_if(sent_, [](const SentRequest& sent) { return sent.request.expired(); });

    // A failing status is silent; a transport failure shows the network alert, also for the
    // requests of delayed calls.
    ReplyHandler::Rules rules;
    rules.failureTip = ReplyHandler::Rules::FailureTip::None;
    auto reply = ReplyHandler::handle(request, rules);
    if (!reply.succeeded()) return true;
    if (request.tag() == kTagSignList)
        handleSignList(reply.envelope.result());
    else if (request.tag() == kTagCheckin)
        handleCheckin(reply.envelope.result(), item);
    return true;
}

void StudentCheckin::handleSignList(const Value& result)
{
    ++listSerial_;
    arraySignList = result.isArray() ? result : Value::array();
    writeCache();
    setTask();
}

void StudentCheckin::handleCheckin(const Value& result, const Value& item)
{
    if (!result["stuSignStatus"].toBool()) return;   // refused: the later calls try again
    ++listSerial_;
    markFinished(item);
    writeCache();
    NoticeCenter::shared().post(kCheckinSuccess);
}

// The list may have been read afresh since the request went out; its equal item is the one
// the cache keeps.
void StudentCheckin::markFinished(const Value& item)
{
    if (arraySignList.isArray())
        for (const Value& listed : arraySignList.elements())
            if (!listed.sameObject(item) && listed == item) listed.set("finish", true);
    item.set("finish", true);
}

void StudentCheckin::writeCache() const
{
    Value list = arraySignList.isArray() ? arraySignList : Value::array();
    KeyFileCache::shared().set(cacheKey(), JsonCodec::serialize(list));
}
