# The parts of the system that run threads, under ThreadSanitizer, with the tests that drive
# them from several threads: the player engine (its reading and decoding sides with the packet
# and frame queues and the seek request between them, the look beside playback, the audio thread,
# the main loop), the networking layer (transfers on curl's worker, the simulator's server
# threads, the main loop) and the message poller (its timer, its request, filing the reply). A
# build of its own (-DTEACHER_TSAN=ON) with only these targets, so CI builds little.
# asio's fences are not understood by the sanitizer (its locks are), which it warns about.
set(TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
optimise_lightly()
add_compile_options(${TSAN_FLAGS})
add_link_options(-fsanitize=thread)

# The floors these tests reach: the platform's under the views and screens that the networking
# layer's alerts and the poller's status bar draw on, the player engine's media, core (the stores
# the poller files into, the status bar it reports through), the poller's messaging and the
# sign-in whose signature the simulator checks; and as sources compile in batches, the floors
# their neighbours call: the subsystems whose screens messaging opens, and the pages of the web
# view. Only what the tests call is linked of them; a call into a floor left out fails the link:
# add that floor here. `teacher` stands for these floors, as in the main build, so the
# simulator's own CMakeLists links it unchanged.
add_teacher_floors(base gfx net store device audio player pdf web ui core login timetable inclass exams
                   playback campus messaging public)
# The first-letter table that core's pinyin initials read.
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/pinyin-table ${CMAKE_BINARY_DIR}/tools/pinyin-table)

# The simulator (its sample clips among the files it serves), built as the main build builds it.
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/school-sim ${CMAKE_BINARY_DIR}/tools/school-sim)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/sample-media ${CMAKE_BINARY_DIR}/tools/sample-media)
write_build_paths()

enable_testing()
# Every test binary runs in a temporary data folder; any race report fails the run. Its hang
# guards stretch as the sanitized build's do: ThreadSanitizer slows every step as much, and the
# stage runs its binaries side by side.
set(TSAN_TEST_TIME_SCALE 3)
function(add_tsan_test name)
  add_executable(${name} ${ARGN} ${CMAKE_SOURCE_DIR}/tests/platform/base/DataFolderEnvironment.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/HangGuardEnvironment.cpp)
  target_compile_definitions(${name} PRIVATE TEST_TIME_SCALE=${TSAN_TEST_TIME_SCALE})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE teacher school_sim GTest::gtest GTest::gmock GTest::gtest_main)
  # Test files compile one by one, as in the main build.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan/suppressions.txt")
endfunction()

set(ENGINE_TEST_SOURCES player/MediaDecoderTest.cpp audio/AudioOutputTest.cpp player/PlayerEngineRaceTest.cpp
    player/PlayerQueuesTest.cpp player/PlayerEngineLagTest.cpp)
list(TRANSFORM ENGINE_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/platform/media/)
add_tsan_test(EngineUnderThreadSanitizer ${ENGINE_TEST_SOURCES})

# The look beside playback (a thread of the reader's own) with the engine's sides, a binary of its
# own so that it runs beside the others; some of its cases put an https front before the simulator.
set(LOOK_TEST_SOURCES media/player/PlayerEngineLookTest.cpp media/player/PlayerEngineTsOpenTest.cpp
    media/player/PlayerEngineSeekPartsTest.cpp)
list(TRANSFORM LOOK_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/platform/)
add_tsan_test(LookUnderThreadSanitizer ${LOOK_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TlsFront.cpp
              ${CMAKE_SOURCE_DIR}/tests/support/ChildProcess.cpp)
target_link_libraries(LookUnderThreadSanitizer PRIVATE OpenSSL::SSL)

file(GLOB NET_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/platform/net/*.cpp)
# The hostile replies are also loaded as pages and cached downloads, which this build leaves out.
list(FILTER NET_TEST_SOURCES EXCLUDE REGEX "/HostileReplyTest\\.cpp$")
add_tsan_test(NetUnderThreadSanitizer ${NET_TEST_SOURCES})

set(POLLER_TEST_SOURCES MessageRequestTest.cpp PollReplyFilerTest.cpp)
list(TRANSFORM POLLER_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/messaging/)
add_tsan_test(PollerUnderThreadSanitizer ${POLLER_TEST_SOURCES})
