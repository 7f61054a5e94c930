# The system's code as one static library: its include folders and definitions, the settings of
# the few sources that include a system library's headers, and the libraries those link. The
# main build makes it of every source, the ThreadSanitizer and fuzz builds of the parts they
# test; all call this, so a new dependency is declared once.
function(add_teacher_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC
    ASIO_STANDALONE
    TEACHER_VERSION="${PROJECT_VERSION}")
  # Paths of this checkout and build live in one generated header that only the few sources
  # using them include: kept off the compile lines, objects are the same in every checkout, so
  # the compiler cache serves them across worktrees.
  target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC
    Threads::Threads OpenSSL::Crypto CURL::libcurl SQLite::SQLite3 nlohmann_json::nlohmann_json)
  # Only the sources that talk to pango or cairo include them, so their headers stay private to the library.
  target_link_libraries(${name} PRIVATE PkgConfig::PANGO)
  # The desktop window; only its source includes SDL, so only it gets SDL's flags. Under
  # Wayland the loop waits on the display's descriptor, which only the Wayland client library gives.
  pkg_check_modules(SDL2 REQUIRED sdl2)
  set(DESKTOP_WINDOW_SOURCE ${CMAKE_SOURCE_DIR}/src/platform/render/DesktopWindow.cpp)
  set_property(SOURCE ${DESKTOP_WINDOW_SOURCE} APPEND PROPERTY INCLUDE_DIRECTORIES ${SDL2_INCLUDE_DIRS})
  set_property(SOURCE ${DESKTOP_WINDOW_SOURCE} APPEND PROPERTY COMPILE_OPTIONS ${SDL2_CFLAGS_OTHER})
  set_property(SOURCE ${DESKTOP_WINDOW_SOURCE} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${name} PRIVATE ${SDL2_LINK_LIBRARIES})
  # The SDL sound card of the audio layer, likewise the only media source that includes SDL.
  set(SDL_AUDIO_SOURCE ${CMAKE_SOURCE_DIR}/src/platform/media/SdlAudioDevice.cpp)
  if(EXISTS ${SDL_AUDIO_SOURCE})
    set_property(SOURCE ${SDL_AUDIO_SOURCE} APPEND PROPERTY INCLUDE_DIRECTORIES ${SDL2_INCLUDE_DIRS})
    set_property(SOURCE ${SDL_AUDIO_SOURCE} APPEND PROPERTY COMPILE_OPTIONS ${SDL2_CFLAGS_OTHER})
    set_property(SOURCE ${SDL_AUDIO_SOURCE} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # The voice codec; only its source includes the opencore headers.
  pkg_check_modules(AMRNB REQUIRED IMPORTED_TARGET opencore-amrnb)
  target_link_libraries(${name} PRIVATE PkgConfig::AMRNB)
  pkg_check_modules(WAYLAND_CLIENT wayland-client)
  if(WAYLAND_CLIENT_FOUND)
    set_property(SOURCE ${DESKTOP_WINDOW_SOURCE} APPEND PROPERTY INCLUDE_DIRECTORIES ${WAYLAND_CLIENT_INCLUDE_DIRS})
    set_property(SOURCE ${DESKTOP_WINDOW_SOURCE} APPEND PROPERTY COMPILE_DEFINITIONS TEACHER_HAVE_WAYLAND_CLIENT)
    target_link_libraries(${name} PRIVATE ${WAYLAND_CLIENT_LINK_LIBRARIES})
  endif()
  # ICU reads names in Mandarin (sorting by pinyin); only the sources that do so include it.
  target_link_libraries(${name} PRIVATE ICU::uc ICU::i18n)
  # PDF pages: only PdfDocument includes poppler, so only it gets poppler's include folders.
  # poppler-cpp has no link map: PdfDocument reads it with poppler-glib of the same source.
  pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler-cpp poppler-glib)
  set(PDF_DOCUMENT_SOURCE ${CMAKE_SOURCE_DIR}/src/platform/media/PdfDocument.cpp)
  set_property(SOURCE ${PDF_DOCUMENT_SOURCE} APPEND PROPERTY INCLUDE_DIRECTORIES ${POPPLER_INCLUDE_DIRS})
  target_link_libraries(${name} PRIVATE ${POPPLER_LINK_LIBRARIES})
  # Pictures are encoded for upload by one source that includes libjpeg.
  target_link_libraries(${name} PRIVATE JPEG::JPEG)
  # The recording indicator's animation: only GifFile includes giflib (no pkg-config file).
  find_package(GIF REQUIRED)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/gfx/GifFile.cpp APPEND PROPERTY INCLUDE_DIRECTORIES ${GIF_INCLUDE_DIRS})
  target_link_libraries(${name} PRIVATE GIF::GIF)
  # The player panes' media decoder and video surface; only their sources include FFmpeg.
  pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
  target_link_libraries(${name} PRIVATE PkgConfig::FFMPEG)
  # Web pages: litehtml (a static library over gumbo, without a pkg-config file). Only the sources
  # of src/platform/web include it, so only they get its include folder and definition.
  find_path(LITEHTML_INCLUDE_DIR litehtml.h PATH_SUFFIXES litehtml REQUIRED)
  find_library(LITEHTML_LIBRARY litehtml REQUIRED)
  pkg_check_modules(GUMBO REQUIRED gumbo)
  file(GLOB WEB_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
  set_property(SOURCE ${WEB_ENGINE_SOURCES} APPEND PROPERTY INCLUDE_DIRECTORIES ${LITEHTML_INCLUDE_DIR})
  set_property(SOURCE ${WEB_ENGINE_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS LITEHTML_UTF8)
  set_property(SOURCE ${WEB_ENGINE_SOURCES} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${name} PRIVATE ${LITEHTML_LIBRARY} ${GUMBO_LINK_LIBRARIES})
  target_precompile_headers(${name} PRIVATE
    <string> <string_view> <vector> <map> <unordered_map> <memory> <functional>
    <optional> <variant> <chrono> <algorithm> <nlohmann/json.hpp>)
  write_pch_digest(${name})
endfunction()

# The checkout's and build's paths in the generated header BuildPaths.h (see the include
# folders above). A build without the programs gives their paths empty.
function(write_build_paths)
  set(client_path "")
  set(probe_path "")
  if(TARGET teacher-client)
    set(client_path "$<TARGET_FILE:teacher-client>")
  endif()
  if(TARGET signal-probe)
    set(probe_path "$<TARGET_FILE:signal-probe>")
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/BuildPaths.h CONTENT "#pragma once
// Made by CMake: the paths of this checkout and its build.
#define TEACHER_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\"
#define TEACHER_ARTWORK_DIR \"${ARTWORK_DIR}\"
#define SCHOOL_SIM_DATA_DIR \"${CMAKE_SOURCE_DIR}/tools/school-sim/data\"
#define SCHOOL_SIM_GENERATED_DIR \"${SIM_GENERATED_DIR}\"
#define TEACHER_CLIENT_PATH \"${client_path}\"
#define SIGNAL_PROBE_PATH \"${probe_path}\"
")
endfunction()
