/*
 * Exercises the process-wide NoticeCenter. Observers are keyed by pointer and notice name, and
 * adding a handler for a pair that already has one replaces it. A post reaches only the observers
 * registered when each handler's turn comes: one destroyed or removed earlier in the same post is
 * skipped, and one added during a post joins from the next post. The Observer helper unregisters
 * itself in its destructor because the center outlives every test. A registration left behind
 * would point at a dead object that a later post would call.
 */
#include "platform/base/NoticeCenter.h"

#include <gtest/gtest.h>

#include <memory>

using platform::Notice;
using platform::NoticeCenter;
using platform::Value;

namespace {

// Observers remove themselves when destroyed, as screens and models do.
class Observer {
public:
    explicit Observer(std::string& trace, std::string label) : trace_(trace), label_(std::move(label)) {}
    // Without this, the shared center would keep a handler whose captured this and trace_ refer to
    // a destroyed object.
    ~Observer() { NoticeCenter::shared().removeObserver(this); }
    void observe(const std::string& name)
    {
        NoticeCenter::shared().addObserver(this, name, [this](const Notice& n) {
            // Writes label:name(n), for example "a:newMessage(2) " for the second post in the
            // first test, so the trace shows which handler ran and with which userInfo.
            trace_ += label_ + ":" + n.name + "(" + n.userInfo["n"].description() + ") ";
        });
    }

private:
    std::string& trace_;
    std::string label_;
};

}  // namespace

TEST(NoticeCenter, OneHandlerPerObserverAndName)
{
    std::string trace;
    Observer a(trace, "a");
    a.observe("badge");
    // Expected trace shows a single entry per post, so the second registration under the same
    // pointer and name replaced the first.
    a.observe("badge");   // replaces, never doubles
    a.observe("newMessage");
    // Same observer and name as a's "badge" handler, so this lambda replaces it: the badge post
    // writes "replaced " and never "a:badge(1) ".
    NoticeCenter::shared().addObserver(&a, "badge", [&](const Notice&) { trace += "replaced "; });

    NoticeCenter::shared().post("badge", Value(), Value::dict({{"n", 1}}));
    NoticeCenter::shared().post("newMessage", Value(), Value::dict({{"n", 2}}));
    // No observer has this name; the expected trace shows the post adds nothing.
    NoticeCenter::shared().post("nobodyListens");
    EXPECT_EQ(trace, "replaced a:newMessage(2) ");
}

TEST(NoticeCenter, DestroyedObserverIsNeverCalled)
{
    std::string trace;
    auto a = std::make_unique<Observer>(trace, "a");
    Observer b(trace, "b");
    a->observe("badge");
    b.observe("badge");
    a.reset();
    // Only b remains registered, because a's destructor removed a before the post.
    NoticeCenter::shared().post("badge", Value(), Value::dict({{"n", 1}}));
    EXPECT_EQ(trace, "b:badge(1) ");
    EXPECT_FALSE(NoticeCenter::shared().isObserving(a.get(), "badge"));
}

TEST(NoticeCenter, ObserverRemovedDuringAPostIsNotCalled)
{
    std::string trace;
    auto later = std::make_unique<Observer>(trace, "later");
    int first = 0;
    // The int's address serves only as an observer key, and nothing removes it automatically, so
    // the test removes it by hand after the post.
    NoticeCenter::shared().addObserver(&first, "reloadCount", [&](const Notice&) {
        trace += "first ";
        // later was registered for the same name and is destroyed mid-post; the expected trace
        // shows its handler is then never called.
        later.reset();   // a handler that closes another screen
    });
    later->observe("reloadCount");
    NoticeCenter::shared().post("reloadCount");
    NoticeCenter::shared().removeObserver(&first);
    EXPECT_EQ(trace, "first ");
}

TEST(NoticeCenter, HandlerMayRemoveItselfAndAddOthers)
{
    std::string trace;
    int self = 0;
    Observer added(trace, "added");
    NoticeCenter::shared().addObserver(&self, "badge", [&](const Notice&) {
        trace += "self ";
        NoticeCenter::shared().removeObserver(&self, "badge");
        // Expected trace shows added does not run in the post that registered it and self does not
        // run again: the first post writes only "self", the second only "added:badge(2)".
        added.observe("badge");   // joins from the next post on
    });
    NoticeCenter::shared().post("badge", Value(), Value::dict({{"n", 1}}));
    NoticeCenter::shared().post("badge", Value(), Value::dict({{"n", 2}}));
    EXPECT_EQ(trace, "self added:badge(2) ");
}
