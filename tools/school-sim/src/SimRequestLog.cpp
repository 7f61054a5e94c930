#include "SimRequestLog.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <chrono>
#include <ctime>

namespace schoolsim {

using platform::Value;

SimRequestLog::~SimRequestLog() { close(); }

bool SimRequestLog::open(const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void SimRequestLog::close()
{
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool SimRequestLog::isOpen() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void SimRequestLog::write(const std::string& kind, const Value& record)
{
    std::lock_guard lock(mutex_);
    if (!file_) return;
    Value line = Value::dict({{"time", timestampNow()}, {"kind", kind}});
    for (const auto& [key, value] : record.items()) line.set(key, value);
    std::string text = platform::JsonCodec::serialize(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

std::string SimRequestLog::timestampNow()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

}  // namespace schoolsim
