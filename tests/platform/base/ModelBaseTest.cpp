/*
 * Checks the lifecycle promised by ModelBase. create<T>() constructs a model and then calls
 * load(), and dropping the model calls unload() before the destructor runs. sharedInstance<T>()
 * builds one instance that later calls return until resetSharedInstance<T>() tears it down. A
 * request passed to trackRequest is cancelled when its model goes. Each hook appends to one global
 * trace, so the tests compare the order of construction, load, unload and destruction.
 */
#include "platform/net/ModelBase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared by every CountingModel and kept between tests, so each test that compares it clears it
// first.
std::string gTrace;

class CountingModel : public platform::ModelBase {
public:
    CountingModel() { gTrace += "construct,"; }
    ~CountingModel() override { gTrace += "destruct,"; }
    void load() override { gTrace += "load,"; }
    void unload() override { gTrace += "unload,"; }
};

// sending() reports true until cancel() is called, and the test reads the cancelled flag
// afterwards.
class FakeRequest : public platform::Cancellable {
public:
    void cancel() override { cancelled = true; }
    bool sending() const override { return !cancelled; }
    bool cancelled = false;
};

}  // namespace

TEST(ModelBase, LoadRunsAfterConstructionAndUnloadBeforeDestruction)
{
    gTrace.clear();
    auto model = platform::ModelBase::create<CountingModel>();
    EXPECT_EQ(gTrace, "construct,load,");
    // Releasing the caller's reference is expected to run unload() first and the destructor
    // second.
    model.reset();
    EXPECT_EQ(gTrace, "construct,load,unload,destruct,");
}

TEST(ModelBase, SharedInstanceIsMadeOnceUntilReset)
{
    gTrace.clear();
    // No shared CountingModel may exist before the first sharedInstance call, so the trace starts
    // empty of construction.
    EXPECT_FALSE(platform::ModelBase::hasSharedInstance<CountingModel>());
    auto* first = platform::ModelBase::sharedInstance<CountingModel>().get();
    EXPECT_EQ(platform::ModelBase::sharedInstance<CountingModel>().get(), first);
    EXPECT_EQ(gTrace, "construct,load,");
    platform::ModelBase::resetSharedInstance<CountingModel>();
    EXPECT_EQ(gTrace, "construct,load,unload,destruct,");
    EXPECT_FALSE(platform::ModelBase::hasSharedInstance<CountingModel>());
}

TEST(ModelBase, ItsRequestsAreCancelledWhenItGoes)
{
    auto request = std::make_shared<FakeRequest>();
    auto model = platform::ModelBase::create<CountingModel>();
    model->trackRequest(request);
    model.reset();
    EXPECT_TRUE(request->cancelled);
}
