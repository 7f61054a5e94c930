#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

// A school server's reply: one JSON object with `STATUS`, `result`, `ERRCODE`, `ERRMSG` and,
// on a few paths, further keys (`downloadType`, `INFO`). Reads are lenient: a missing key is
// absent. A text that is not a JSON object (an error page, an empty or cut-off body) is no
// reply at all: parse() gives none, and its owner hears of a failed request (ReplyHandler), so
// it can never pass for `STATUS` 0.
class ReplyEnvelope {
public:
    static constexpr int kStatusSuccess = 0;
    static constexpr int kStatusNoData = 2;
    // Passed over in silence by the account screens, as `STATUS` or as `ERRCODE`.
    static constexpr int kStatusPassedOver = 110;

    ReplyEnvelope();
    // A reply the second HTTP client has parsed already; anything but an object reads as an
    // empty one, whose `STATUS` text is "" and so never "0".
    explicit ReplyEnvelope(platform::Value body);
    static std::optional<ReplyEnvelope> parse(std::string_view text);
    // A body parsed already: none unless it is an object.
    static std::optional<ReplyEnvelope> of(const platform::Value& body);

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

private:
    platform::Value body_;
};
