#pragma once

#include "platform/base/Value.h"

#include <string>
#include <string_view>

// A school server's reply: one JSON object with `STATUS`, `result`, `ERRCODE`, `ERRMSG` and,
// on a few paths, further keys (`downloadType`, `INFO`). Reads are lenient: a missing key is
// absent, and a body that is not a JSON object reads as an empty object, so it is handled as
// `STATUS` 0 with no `result`.
class ReplyEnvelope {
public:
    static constexpr int kStatusSuccess = 0;
    static constexpr int kStatusNoData = 2;
    // Passed over in silence by the account screens, as `STATUS` or as `ERRCODE`.
    static constexpr int kStatusPassedOver = 110;

    ReplyEnvelope();
    explicit ReplyEnvelope(platform::Value body);
    static ReplyEnvelope parse(std::string_view text);

    // `STATUS` read as an integer, as the owners of form requests read it.
    int status() const;
    // `STATUS` as text, as the callers of the second HTTP client compare it ("0").
    std::string statusText() const;
    const platform::Value& result() const;
    int errorCode() const;
    std::string errorMessage() const;

    // Any top-level key.
    const platform::Value& operator[](std::string_view key) const { return body_[key]; }
    // The parsed object, shared (a mutable dictionary).
    const platform::Value& body() const { return body_; }
    // Whether the reply really was a JSON object: a body that was not reads as `STATUS` 0 with
    // nothing in it, which must never be taken for data to store.
    bool isObject() const { return isObject_; }

private:
    platform::Value body_;
    bool isObject_ = false;
};
