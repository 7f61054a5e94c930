/*
 * Registers five exam and in-class screens with the main interface resource, each under its class
 * name, so they can be built by identifier.
 */
#include "core/MainInterface.h"

#include "exams/HistoryQuestionBoard.h"
#include "exams/HistoryTestBoard.h"
#include "exams/QuestionBoard.h"
#include "exams/TestBoard.h"
#include "inclass/ResourceBoard.h"
#include "platform/ui/InterfaceResource.h"

using namespace platform;

namespace {

template <class T>
void add(InterfaceResource& resource, const char* identifier)
{
    // The factory builds a new instance on every call.
    resource.registerScreen(identifier, [] { return make<T>(); });
}

}  // namespace

void MainInterface::registerScreens()
{
    InterfaceResource& resource = InterfaceResource::main();
    add<ResourceBoard>(resource, "ResourceBoard");
    add<QuestionBoard>(resource, "QuestionBoard");
    add<TestBoard>(resource, "TestBoard");
    add<HistoryTestBoard>(resource, "HistoryTestBoard");
    add<HistoryQuestionBoard>(resource, "HistoryQuestionBoard");
}
