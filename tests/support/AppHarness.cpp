/*
 * Sets up each test as a new process: every process-wide shared object is reset and the network
 * interface list is faked so the app sees "en0" holding the phone address. Helpers then sign in
 * against the simulated school server, launch the app and wait until its launch replies are
 * handled, and walk a lesson or classroom choice through scripted replies. shutDown undoes the
 * interface fakes and drops the window, so a test can launch again after it.
 */
#include "support/AppHarness.h"

#include "ClassroomPeer.h"
#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "core/shell/AppDelegate.h"
#include "campus/ChooseClassroomBoard.h"
#include "campus/ChooseFloorBoard.h"
#include "campus/ChooseViewController.h"
#include "campus/chooseBtn.h"
#include "campus/chooseBuildingAndFloor.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "core/DataUtils.h"
#include "core/EmojiTable.h"
#include "core/IPDetector.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/MessageStatusBar.h"
#include "core/SingalLetonButton.h"
#include "core/QelModelLocator.h"
#include "inclass/ListenMainBoard.h"
#include "core/SocketData.h"
#include "core/UdpSocketAirPlay.h"
#include "messaging/ChatDB.h"
#include "core/MessageDB.h"
#include "messaging/MessageRequest.h"
#include "platform/base/JsonCodec.h"
#include "platform/net/ModelBase.h"
#include "platform/base/RunLoop.h"
#include "platform/device/Application.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Location.h"
#include "platform/device/WifiInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

#include <arpa/inet.h>
#include <sys/socket.h>

using namespace platform;

namespace {

// Builds an IPv4 entry whose address is the raw in_addr bytes, sizeof(in_addr) long and in network
// order, as produced by inet_pton.
InterfaceAddress harnessV4(const std::string& name, const std::string& dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted.c_str(), &address);
    return {name, AF_INET, std::string(reinterpret_cast<const char*>(&address), sizeof address)};
}

}  // namespace

void AppHarness::SetUp()
{
    // Runs before anything else, so state left by a previous test is gone before the base setup.
    resetProcessState();
    // Kept so shutDown can put the real interface name back.
    savedInterface_ = IPDetector::interfaceName();
    IPDetector::setInterfaceName("en0");
    // The reader gives loopback and "en0", so interface lookups find the phone address on "en0".
    IPDetector::setInterfaceListReader([] {
        return std::optional(std::vector<InterfaceAddress>{harnessV4("lo0", "127.0.0.1"), harnessV4("en0", kPhoneAddress)});
    });
    ScreenHarness::SetUp();
}

// Does nothing here; a test that restarts launches the app again through its own helpers.
void AppHarness::boot() {}

void AppHarness::shutDown()
{
    // State is reset before the interface fakes are removed, and the window is released last.
    resetProcessState();
    IPDetector::setInterfaceListReader({});
    IPDetector::setInterfaceName(savedInterface_);
    window_.reset();
}

// The process-wide objects a run leaves behind, gone, so that each test starts as a new process
// (the stores and the user defaults follow the test's own data folder).
void AppHarness::resetProcessState()
{
    Application::shared().reset();
    MainBoard::resetSharedInstance();
    ListenMainBoard::resetSharedInstance();
    SingalLetonButton::resetSharedInstance();
    SocketData::resetSharedInstance();
    QelModelLocator::shareModelLocator().setIsDownloading(false);
    UdpSocketAirPlay::resetSharedInstance();
    MessageRequest::resetSharedInstance();
    MessageStatusBar::resetSharedInstance();
    ModelBase::resetSharedInstance<MessageDB>();
    ModelBase::resetSharedInstance<ChatDB>();
    // The utility object lives for the process; only its in-class flag is state.
    DataUtils::sharedInstance()->setIsListen(false);
    // Cleared so no interface resource of an earlier run is reused.
    InterfaceResource::main().clear();
    // The emoji table is replaced with a default-constructed one.
    EmojiTable::shared() = EmojiTable();
    LocationService::shared().reset();
    DeviceInfo::reset();
    WifiInfo::reset();
}

void AppHarness::startApp()
{
    // Each launch gets a new delegate, and the harness keeps a shared reference to its window.
    Application::shared().launch(std::make_shared<AppDelegate>());
    window_ = sharedFrom(app().window());
    Window::layoutAll();
    // A teacher's timetable asks for today with a loading tip that holds every touch until the
    // reply, and any reply of the launch takes a tip away: tests begin once every reply on its
    // way has been handled (a test that stalls one goes on while it is held).
    (void)pumpUntil([&] {
        // The pump's result is ignored, so a test still starts if the wait runs out.
        return repliesHandled() && (tipText() != "正在加载" || sim().http().stalledCount() > 0);
    });
}

AppDelegate& AppHarness::app() const
{
    AppDelegate* delegate = AppDelegate::shared();
    // Throws rather than return a null reference when the app has not been launched.
    if (!delegate) throw std::logic_error("the application is not started");
    return *delegate;
}

void AppHarness::storeSchool()
{
    // The service URL points at the simulated server, so every request of the app reaches it.
    LoginStore::setSchool(Value::dict({{"schoolId", 1}, {"schoolName", "模拟学校"}, {"schoolServiceURL", schoolUrl()}}));
}

void AppHarness::signIn(bool teacher)
{
    storeSchool();
    // This id and session id are what the tests expect in request fields and in the sessionId
    // header.
    LoginStore::replaceOwnRecord(
        Value::dict({{"id", kUserId}, {"sessionId", kSessionId}, {"nickName", "张老师"}, {"picUrl", ""}}));
    LoginStore::setTeacher(teacher);
    LoginStore::setHasLogin(true);
}

View* AppHarness::findText(const std::string& text) const
{
    // Lays out first so views and their frames are current before the search.
    Window::layoutAll();
    return ViewQuery::findText(text);
}

bool AppHarness::enterClass(const Value& lessonRecord)
{
    // Already in class: nothing is done and false is returned.
    if (DataUtils::sharedInstance()->isListen()) return false;
    // The socket info reply is queued before the tap, so the lesson record answers the request the
    // tap sends.
    reply(kSocketInfo, Value::dict({{"STATUS", 0}, {"result", lessonRecord}}));
    AppTabbar_iPhone* bar = MainBoard::sharedInstance()->tabbar();
    if (!bar) return false;
    // Back on the main screen the timetable asks for its day again, and its loading tip holds
    // every touch until the reply.
    if (!pumpUntil([&] { return tipText() != "正在加载" && repliesHandled(); })) return false;
    tap(*bar->centreButton());
    // Succeeds only once the in-class flag is set.
    return pumpUntil([] { return DataUtils::sharedInstance()->isListen(); });
}

Value AppHarness::lesson(long long courseSchedId, const std::string& gatewayAddress)
{
    return Value::dict({{"host", "127.0.0.1"},
                        {"port", std::to_string(classroom().port())},
                        {"courseSchedId", std::to_string(courseSchedId)},
                        {"courseId", "3"},
                        {"classRoomGateWay", gatewayAddress},
                        {"classRoomName", "A101"},
                        {"id", "5"}});
}

void AppHarness::chooseClassroom(const std::string& classroomId)
{
    chooseBuildingAndFloor* chooser = app().chooseView();
    ASSERT_NE(chooser, nullptr);
    const char* path = "app/course/get_building_list.action";
    const std::string ids[] = {"1", "11", classroomId};
    // Three levels in turn, building, floor and classroom, each answered on the same path with a
    // single row that carries that level's id: "1", "11", then the given classroom id.
    for (int level = 0; level < 3; ++level) {
        size_t before = requestsTo(path).size();
        Value row = Value::dict({{"id", ids[level]}, {"name", "第" + std::to_string(level + 1) + "项"}});
        reply(path, Value::dict({{"STATUS", 0}, {"result", Value::array({row})}}));
        tap(*chooser->fieldButton(level));
        // Waits for this level's own request, counted past the ones made before it.
        ASSERT_TRUE(waitForRequestsTo(path, before + 1));
        // Each level opens a different board whose table shows the row.
        BaseBoard* list = level == 0   ? static_cast<BaseBoard*>(chooser->chooseController())
                          : level == 1 ? static_cast<BaseBoard*>(chooser->chooseFloor())
                                       : static_cast<BaseBoard*>(chooser->chooseClass());
        // The row is tapped only once the table holds exactly one row and its cell has been built.
        ASSERT_TRUE(pumpUntil([&] {
            Window::layoutAll();
            return list->myTableView->numberOfRows(0) == 1 && list->myTableView->cellForRow({0, 0});
        }));
        tap(*list->myTableView->cellForRow({0, 0}));
    }
    // Confirms the choice once all three levels are picked.
    tapText("完成");
}

schoolsim::ClassroomPeer& AppHarness::classroom() { return *sim().classroom(); }
schoolsim::GatewayPeer& AppHarness::gateway() { return *sim().gateway(); }
std::string AppHarness::schoolUrl() { return sim().baseUrl(); }
