#include "core/SocketData.h"

#include "core/LoginStore.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/AlertBox.h"

#include <limits>
#include <mutex>

using platform::AlertBox;
using platform::JsonCodec;
using platform::RunLoop;
using platform::TcpLink;
using platform::Timer;
using platform::Value;
using platform::debugLog;

namespace {
constexpr double kKeepAliveInterval = 30.0;
constexpr double kReconnectDelay = 3.0;
constexpr double kLeaveCloseDelay = 1.0;
// The join message is written without a time-out, the other writes with one that never
// expires; reads wait as long as the connection lasts.
constexpr double kNoTimeout = -1;
constexpr double kEndlessTimeout = std::numeric_limits<float>::max();
constexpr long kReadTag = 0;

constexpr long kExpectedClose = 1;
constexpr long kUnexpectedClose = 0;

const char* busyAlertText(long long errcode)
{
    switch (errcode) {
    case 303: return "当前正在进行测验，不能进行此操作";
    case 304: return "当前正在进行提问，不能进行此操作";
    case 305: return "当前正在进行小组，不能进行此操作";
    default: return nullptr;
    }
}

std::mutex& sharedMutex()
{
    static auto* mutex = new std::mutex();   // never destroyed at exit
    return *mutex;
}

std::shared_ptr<SocketData>& socketDataSlot()
{
    static auto* slot = new std::shared_ptr<SocketData>();
    return *slot;
}
}  // namespace

SocketData& SocketData::sharedInstance()
{
    std::lock_guard lock(sharedMutex());
    auto& slot = socketDataSlot();
    if (!slot) slot.reset(new SocketData());
    return *slot;
}

void SocketData::resetSharedInstance()
{
    std::shared_ptr<SocketData> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::move(socketDataSlot());
        socketDataSlot().reset();
    }
    if (!old) return;
    RunLoop::main().cancelAllPerforms(old.get());
    old->stopKeepAlive();
    old->socket_.reset();   // closes without reporting
}

SocketData::~SocketData() = default;

void SocketData::setDictSocket(Value record) { dictSocket_ = std::move(record); }

void SocketData::connect()
{
    // A new connection supersedes what the last one left pending: its close after the leave
    // message (a quick leave-then-start must keep the new link), or a reconnection.
    RunLoop::main().cancelPerform(this, "disconnectSocket");
    RunLoop::main().cancelPerform(this, "connect");
    if (!socket_) socket_ = std::make_unique<TcpLink>(weak_from_this());
    strGid_ = dictSocket_["courseSchedId"].description();
    // A link can take a new attempt only once closed; an attempt still under way is given up
    // like an open connection.
    if (!socket_->isClosed()) closeOnPurpose();
    socket_->setUserData(kUnexpectedClose);
    socket_->connect(dictSocket_["host"].toText(), static_cast<uint16_t>(dictSocket_["port"].toInt()));
    socket_->read(kNoTimeout, kReadTag);
}

void SocketData::closeOnPurpose()
{
    socket_->setUserData(kExpectedClose);
    stopKeepAlive();
    socket_->disconnect();
}

void SocketData::offListen()
{
    // Leaving ends the lesson: a reconnection still waiting must not join it again.
    RunLoop::main().cancelPerform(this, "connect");
    if (socket_) socket_->setUserData(kExpectedClose);
    stopKeepAlive();
    Value leave = Value::dict();
    leave.set("FLAG", "99");
    leave.set("STATUS", "0");
    sendSocketData(leave);
    performLater("disconnectSocket", kLeaveCloseDelay, &SocketData::disconnectSocket);
}

void SocketData::disconnectSocket()
{
    if (socket_) socket_->disconnect();
}

void SocketData::connectSocket(const std::string&, const std::string&) {}

void SocketData::keeplive()
{
    if (!socket_) return;
    const Value& d = dictSocket_;
    std::string line = "ios podiumapp keep socket alive, host:" + d["host"].description() +
                       ", classRoomGateWay:" + d["classRoomGateWay"].description() +
                       ", classRoomName:" + d["classRoomName"].description() + ", userID:" + d["id"].description() +
                       ", GID:" + strGid_ + "." + "\r\n";
    socket_->write(std::move(line), kEndlessTimeout, kTagKeepAlive);
}

void SocketData::sendSocketData(const Value& message)
{
    if (!message.isDict()) {
        debugLog("SocketData: a message that is not a dictionary is not sent");
        return;
    }
    if (!socket_ || !socket_->isConnected()) connectSocket("", "");
    message.set("GID", strGid_);
    if (!socket_) return;
    const Value& id = message["id"];
    long tag = id.isText() && id.toText() == "1080" ? kTagKeepAlive : kTagMessage;
    socket_->write(JsonCodec::serialize(message) + kDelimiter, kEndlessTimeout, tag);
}

void SocketData::writeJoinMessage()
{
    Value join = Value::dict();
    join.set("FLAG", "0");
    join.set("GID", strGid_);
    // The user's id goes as stored, number or text. A record without one still gives a join
    // of the usual shape.
    Value userId = LoginStore::userId();
    join.set("SUBJECT", userId.isAbsent() ? Value::null() : userId);
    join.set("INFO", "");
    join.set("CMD", "2");
    socket_->write(JsonCodec::serialize(join) + kDelimiter, kNoTimeout, kTagMessage);
}

void SocketData::startKeepAlive()
{
    connectTimer_ = Timer::schedule(platform::seconds(kKeepAliveInterval), true, shared_from_this(),
                                    [this](Timer&) { keeplive(); });
    connectTimer_->fire();
}

void SocketData::stopKeepAlive()
{
    if (connectTimer_) connectTimer_->invalidate();
    connectTimer_.reset();
}

void SocketData::performLater(const char* call, double delaySeconds, void (SocketData::*method)())
{
    RunLoop::main().cancelPerform(this, call);
    RunLoop::main().performAfter(shared_from_this(), call, {}, platform::seconds(delaySeconds),
                                 [this, method](const Value&) { (this->*method)(); });
}

void SocketData::tcpLinkDidConnect(TcpLink& link, const std::string& host, uint16_t port)
{
    // Left while the attempt was under way: the leave message has gone out first, and a join
    // after it would put the teacher back into the lesson.
    if (link.userData() == kExpectedClose) {
        debugLog("SocketData: connected to %s:%u while leaving; not joining", host.c_str(), port);
        return;
    }
    writeJoinMessage();
    // After a reconnection the running timer keeps its rhythm.
    if (!connectTimer_) startKeepAlive();
}

// Each chunk is taken as one whole JSON object; only a busy code in it has an effect.
void SocketData::tcpLinkDidRead(TcpLink& link, const std::string& bytes, long tag)
{
    ++receivedChunkCount_;
    showBusyAlert(bytes);
    link.read(kNoTimeout, tag);
}

void SocketData::showBusyAlert(const std::string& chunk)
{
    const Value object = JsonCodec::parse(chunk);
    const char* text = busyAlertText(object["ERRCODE"].toInt());
    if (!text) return;
    // A peer repeating its busy code must not stack alerts: the one up already says it.
    for (const auto* alert : platform::AlertView::shownAlerts())
        if (alert->message() == text) return;
    AlertBox::showMessage(text);
}

void SocketData::tcpLinkDidWrite(TcpLink& link, long) { link.read(kNoTimeout, kReadTag); }

void SocketData::tcpLinkDidClose(TcpLink& link, const std::string& error)
{
    if (link.userData() == kExpectedClose) return;
    debugLog("SocketData: the classroom link closed (%s); reconnecting in %.0f s", error.c_str(), kReconnectDelay);
    performLater("connect", kReconnectDelay, &SocketData::connect);
}
