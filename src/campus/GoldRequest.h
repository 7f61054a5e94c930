#pragma once

#include "platform/base/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The gold requests of the personal centre and the rankings: GETs to the school server, the
// fields as the query. Only a reply whose `STATUS` text is "0" counts; any other reply and a
// failed request come back as nothing, which the screens pass over in silence.
//
// The target (the screen) is kept alive until the answer has been handled, so a late reply
// still finds it, whether or not it is still shown.
class GoldRequest {
public:
    using Answer = std::function<void(std::optional<platform::Value> result)>;

    static void get(std::shared_ptr<void> target, const std::string& path, const platform::Value& fields,
                    Answer answer);
};
