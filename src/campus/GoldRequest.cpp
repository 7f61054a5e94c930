/*
 * Sends a gold GET to the school server and folds every outcome into one optional answer.
 */
#include "campus/GoldRequest.h"

#include "core/LoginStore.h"
#include "core/ReplyEnvelope.h"
#include "platform/net/JsonWebClient.h"

using namespace platform;

void GoldRequest::get(std::shared_ptr<void> target, const std::string& path, const Value& fields, Answer answer)
{
    JsonWebClient client;
    client.get(
        std::move(target), LoginStore::schoolServiceURL() + path, fields,
        [answer](const Value& body) {
            ReplyEnvelope reply(body);
            // A non-zero status and a transport error both reach the caller as nullopt, so the
            // caller cannot tell them apart.
            if (reply.statusText() == "0")
                answer(reply.result());
            else
                answer(std::nullopt);
        },
        [answer](const std::string&) { answer(std::nullopt); });
}
