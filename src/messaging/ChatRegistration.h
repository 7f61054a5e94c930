#pragma once

#include <string>

// What the poller needs of the open chat screen while it is registered: whose messages count
// as read, and how to make the screen show what a poll brought.
class ChatRegistration {
public:
    virtual ~ChatRegistration() = default;

    // The chat partner's user id, as text.
    virtual std::string chatPartnerId() const = 0;
    // Reloads the conversation from the chat store and shows the newest message.
    virtual void loadCache() = 0;
};
