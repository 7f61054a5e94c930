# The player engine, its media decoder and platform/base under ThreadSanitizer with the tests
# that drive them from several threads (decode queues, the audio thread, the main loop). A
# build of its own (-DTEACHER_ENGINE_TSAN=ON) with only these targets, so CI builds little.
# asio's fences are not understood by the sanitizer (its locks are), which it warns about.
set(TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
add_compile_options(${TSAN_FLAGS})
add_link_options(-fsanitize=thread)

file(GLOB ENGINE_BASE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/base/*.cpp)
set(ENGINE_MEDIA_SOURCES AudioDevice.cpp AudioMixer.cpp AudioOutput.cpp MediaDecoder.cpp MovieFrame.cpp
    NullAudioDevice.cpp PlayerEngine.cpp)
list(TRANSFORM ENGINE_MEDIA_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/platform/media/)
add_library(player_engine STATIC ${ENGINE_BASE_SOURCES} ${ENGINE_MEDIA_SOURCES})
target_include_directories(player_engine PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(player_engine PUBLIC ASIO_STANDALONE TEACHER_VERSION="${PROJECT_VERSION}"
  TEACHER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
target_link_libraries(player_engine PUBLIC Threads::Threads OpenSSL::Crypto nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::FFMPEG)

# The sample clips, made as the main build makes them.
set(SIM_GENERATED_DIR ${CMAKE_BINARY_DIR}/sim-files CACHE INTERNAL "files the build makes")
add_custom_target(sim-files ALL)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/sample-media ${CMAKE_BINARY_DIR}/sample-media)

set(ENGINE_TEST_SOURCES MediaDecoderTest.cpp AudioOutputTest.cpp PlayerEngineRaceTest.cpp)
list(TRANSFORM ENGINE_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/platform/media/)
add_executable(engine_tsan_tests ${ENGINE_TEST_SOURCES})
target_include_directories(engine_tsan_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(engine_tsan_tests PRIVATE SAMPLE_MEDIA_DIR="${SAMPLE_MEDIA_DIR}")
target_link_libraries(engine_tsan_tests PRIVATE player_engine GTest::gtest GTest::gtest_main)
add_dependencies(engine_tsan_tests sim-files)

enable_testing()
add_test(NAME EngineUnderThreadSanitizer COMMAND engine_tsan_tests)
# Any race report fails the run.
set_tests_properties(EngineUnderThreadSanitizer PROPERTIES TIMEOUT 900
  ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan/suppressions.txt")
