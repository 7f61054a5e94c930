#pragma once

#include "core/ReplyHandler.h"

// The replies of the account-settings changes (password, phone, privacy). Unlike the standard
// handling these take `STATUS` 2 as a refusal like any other status but 0: its `ERRMSG` shows
// as a failure tip, unless `ERRCODE` is 110.
class AccountReply {
public:
    static ReplyHandler::Reply handle(const platform::FormRequest& request, const ReplyHandler::Rules& rules);
};
