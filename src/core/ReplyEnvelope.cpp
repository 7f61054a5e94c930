#include "core/ReplyEnvelope.h"

#include "platform/base/JsonCodec.h"

using platform::JsonCodec;
using platform::Value;

ReplyEnvelope::ReplyEnvelope() : body_(Value::dict()) {}

ReplyEnvelope::ReplyEnvelope(Value body) : isObject_(body.isDict())
{
    body_ = isObject_ ? std::move(body) : Value::dict();
}

ReplyEnvelope ReplyEnvelope::parse(std::string_view text) { return ReplyEnvelope(JsonCodec::parse(text)); }

int ReplyEnvelope::status() const { return body_["STATUS"].toInt32(); }

std::string ReplyEnvelope::statusText() const { return body_["STATUS"].toText(); }

const Value& ReplyEnvelope::result() const { return body_["result"]; }

int ReplyEnvelope::errorCode() const { return body_["ERRCODE"].toInt32(); }

std::string ReplyEnvelope::errorMessage() const { return body_["ERRMSG"].toText(); }
