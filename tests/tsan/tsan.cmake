# The parts of the system that run threads, under ThreadSanitizer, with the tests that drive
# them from several threads: the player engine (its reading and decoding sides with the packet
# and frame queues and the seek request between them, the audio thread, the main loop), the
# networking layer (transfers on curl's worker, the simulator's server threads, the main loop)
# and the message poller (its timer, its request, filing the reply). A build of its own
# (-DTEACHER_TSAN=ON) with only these targets, so CI builds little.
# asio's fences are not understood by the sanitizer (its locks are), which it warns about.
set(TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
add_compile_options(${TSAN_FLAGS})
add_link_options(-fsanitize=thread)

# The platform folders these tests reach, the views and screens of the platform layer that the
# networking layer's alerts and the poller's status bar draw on, the player engine's media
# sources, the poller with what it files into and reports through, and the one source of the
# system the simulator checks with. The other sources hold screens, pictures and pages that
# these tests never open. A source here that starts to call one outside fails the link: add
# that one to its list.
file(GLOB TSAN_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/base/*.cpp
     ${CMAKE_SOURCE_DIR}/src/platform/net/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/store/*.cpp)
set(TSAN_UI_SOURCES ActivityIndicator AlertBox AlertView Animation BoardStack Bundle Button ClassInfo Control
    FontEngine Geometry HudToast Image ImageView Keyboard Label MainScreen NaviBar NavigationItem Responder
    SignalBus TabRouter TextField TextLayout TextMeasurer ToastCenter Transform UISignal UiReset UserInput View
    ViewController Window)
list(TRANSFORM TSAN_UI_SOURCES REPLACE "(.+)" "${CMAKE_SOURCE_DIR}/src/platform/ui/\\1.cpp")
set(TSAN_ENGINE_SOURCES AudioDevice.cpp AudioFill.cpp AudioMixer.cpp AudioOutput.cpp FrameQueue.cpp MediaDecoder.cpp
    MovieFrame.cpp NullAudioDevice.cpp PacketQueue.cpp PlayerEngine.cpp SeekRequest.cpp)
list(TRANSFORM TSAN_ENGINE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/platform/media/)
set(TSAN_POLLER_SOURCES core/LoginStore.cpp core/MessageStatusBar.cpp core/ReplyEnvelope.cpp core/ReplyHandler.cpp
    core/SecretMask.cpp core/ServerRequest.cpp messaging/ChatDB.cpp core/LocalStore.cpp core/MessageDB.cpp
    messaging/MessageRequest.cpp messaging/PollReplyFiler.cpp core/ScreenCastVerification.cpp views/login/SmsSign.cpp)
list(TRANSFORM TSAN_POLLER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/)
# Named as in the main build, so the simulator's own CMakeLists links it unchanged; batched as
# the main build batches its sources.
add_teacher_library(teacher ${TSAN_PLATFORM_SOURCES} ${TSAN_UI_SOURCES} ${TSAN_ENGINE_SOURCES}
                    ${TSAN_POLLER_SOURCES})

# The simulator (its sample clips among the files it serves), built as the main build builds it.
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/school-sim ${CMAKE_BINARY_DIR}/tools/school-sim)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/sample-media ${CMAKE_BINARY_DIR}/tools/sample-media)
write_build_paths()

enable_testing()
# Every test binary runs in a temporary data folder; any race report fails the run.
function(add_tsan_test name)
  add_executable(${name} ${ARGN} ${CMAKE_SOURCE_DIR}/tests/platform/base/DataFolderEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE teacher school_sim GTest::gtest GTest::gmock GTest::gtest_main)
  # Test files compile one by one, as in the main build.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan/suppressions.txt")
endfunction()

set(ENGINE_TEST_SOURCES MediaDecoderTest.cpp AudioOutputTest.cpp PlayerEngineRaceTest.cpp PlayerQueuesTest.cpp)
list(TRANSFORM ENGINE_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/platform/media/)
add_tsan_test(EngineUnderThreadSanitizer ${ENGINE_TEST_SOURCES})
target_compile_definitions(EngineUnderThreadSanitizer PRIVATE SAMPLE_MEDIA_DIR="${SAMPLE_MEDIA_DIR}")

file(GLOB NET_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/platform/net/*.cpp)
# The hostile replies are also loaded as pages and cached downloads, which this build leaves out.
list(FILTER NET_TEST_SOURCES EXCLUDE REGEX "/HostileReplyTest\\.cpp$")
add_tsan_test(NetUnderThreadSanitizer ${NET_TEST_SOURCES})

set(POLLER_TEST_SOURCES MessageRequestTest.cpp PollReplyFilerTest.cpp)
list(TRANSFORM POLLER_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/messaging/)
add_tsan_test(PollerUnderThreadSanitizer ${POLLER_TEST_SOURCES})
