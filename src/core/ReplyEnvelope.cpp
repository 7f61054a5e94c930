/*
 * Wraps a reply object and reads its standard keys from it.
 */
#include "core/ReplyEnvelope.h"

#include "platform/base/JsonCodec.h"

using platform::JsonCodec;
using platform::Value;

ReplyEnvelope::ReplyEnvelope() : body_(Value::dict()) {}

// Any body that is not an object becomes an empty object, so every key read is absent.
ReplyEnvelope::ReplyEnvelope(Value body) : body_(body.isDict() ? std::move(body) : Value::dict()) {}

// Text that parses to anything but an object yields no envelope.
std::optional<ReplyEnvelope> ReplyEnvelope::parse(std::string_view text) { return of(JsonCodec::parse(text)); }

std::optional<ReplyEnvelope> ReplyEnvelope::of(const Value& body)
{
    if (!body.isDict()) return std::nullopt;
    return ReplyEnvelope(body);
}

int ReplyEnvelope::status() const { return body_["STATUS"].toInt32(); }

std::string ReplyEnvelope::statusText() const { return body_["STATUS"].toText(); }

const Value& ReplyEnvelope::result() const { return body_["result"]; }

int ReplyEnvelope::errorCode() const { return body_["ERRCODE"].toInt32(); }

std::string ReplyEnvelope::errorMessage() const { return body_["ERRMSG"].toText(); }
