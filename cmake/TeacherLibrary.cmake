# The system's code as one static library per floor of src/floors.txt (teacher_base,
# teacher_gfx, ..., teacher_shell), each linking the floors it builds on and the subsystems beside
# it, and `teacher`, the one name the programs, tests and tools link, standing for them all. The
# main build makes every floor; the ThreadSanitizer and fuzz builds make the floors they test.
# All call this, so a new dependency is declared once.
include(${CMAKE_CURRENT_LIST_DIR}/Floors.cmake)

# A library of the system, given to the floors whose files include one of its headers (matched by
# HEADERS, a regular expression on the include lines) and to them only: its include folders
# (INCLUDE), definitions (DEFINE) and link (LINK); SOURCE_OPTIONS are compile options for the
# including sources alone, which then go without the precompiled header. A C library's macros
# (libjpeg's LOCAL, glib's MIN and TRUE, SDL's main) would reach the sources batched after the one
# that includes it, so the sources that include a C library's headers, or a header of their floor
# that does, are batched only with sources that include the same ones (see batch_floor_sources).
# CXX marks a C++ library whose names and macros keep to its own prefix: its sources batch freely.
macro(system_library name)
  cmake_parse_arguments(SYSTEM_LIBRARY_${name} "CXX" "HEADERS" "INCLUDE;DEFINE;LINK;SOURCE_OPTIONS" ${ARGN})
  list(APPEND SYSTEM_LIBRARIES ${name})
endmacro()

macro(declare_system_libraries)
  set(SYSTEM_LIBRARIES "")
  # The run loop, the classroom's TCP and the cast's UDP links, the desktop window's wait (asio
  # without boost, see the ground's definitions below).
  system_library(asio CXX HEADERS "<asio")
  # Digests and Base64.
  system_library(openssl HEADERS "<openssl/" LINK OpenSSL::Crypto)
  system_library(curl HEADERS "<curl/" LINK CURL::libcurl)
  system_library(sqlite HEADERS "<sqlite3\\.h>" LINK SQLite::SQLite3)
  # Names in Mandarin (sorting by pinyin).
  system_library(icu HEADERS "<unicode/" LINK ICU::uc ICU::i18n)
  # Fonts, text and drawing.
  system_library(pango HEADERS "<(cairo|pango/|fontconfig/)" LINK PkgConfig::PANGO)
  # Pictures: JPEG files, and the recording indicator's animation (giflib has no pkg-config file).
  system_library(jpeg HEADERS "<jpeglib\\.h>" LINK JPEG::JPEG)
  # PNG files, read for their pixels alone and shrunk as they decode.
  find_package(PNG REQUIRED)
  system_library(png HEADERS "<png\\.h>" LINK PNG::PNG)
  find_package(GIF REQUIRED)
  system_library(gif HEADERS "<gif_lib\\.h>" LINK GIF::GIF)
  # The player panes' media decoder, frames and scaling.
  pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
  system_library(ffmpeg HEADERS "<lib(av|sw)[a-z]*/" LINK PkgConfig::FFMPEG)
  # A PDF's compressed object streams, read for its page tree before poppler counts the pages.
  find_package(ZLIB REQUIRED)
  system_library(zlib HEADERS "<zlib\\.h>" LINK ZLIB::ZLIB)
  # The desktop window and the sound card. Under Wayland the window's loop waits on the display's
  # descriptor, which only the Wayland client library gives.
  pkg_check_modules(SDL2 REQUIRED sdl2)
  system_library(sdl HEADERS "<SDL" INCLUDE ${SDL2_INCLUDE_DIRS} SOURCE_OPTIONS ${SDL2_CFLAGS_OTHER}
    LINK ${SDL2_LINK_LIBRARIES})
  pkg_check_modules(WAYLAND_CLIENT wayland-client)
  if(WAYLAND_CLIENT_FOUND)
    system_library(wayland HEADERS "<wayland-client" INCLUDE ${WAYLAND_CLIENT_INCLUDE_DIRS}
      DEFINE TEACHER_HAVE_WAYLAND_CLIENT LINK ${WAYLAND_CLIENT_LINK_LIBRARIES})
  endif()
  # The voice codec.
  pkg_check_modules(AMRNB REQUIRED IMPORTED_TARGET opencore-amrnb)
  system_library(amrnb HEADERS "<opencore-amrnb/" LINK PkgConfig::AMRNB)
  # Web pages: litehtml, a static library over gumbo, without a pkg-config file.
  find_path(LITEHTML_INCLUDE_DIR litehtml.h PATH_SUFFIXES litehtml REQUIRED)
  find_library(LITEHTML_LIBRARY litehtml REQUIRED)
  pkg_check_modules(GUMBO REQUIRED gumbo)
  system_library(litehtml CXX HEADERS "<litehtml" INCLUDE ${LITEHTML_INCLUDE_DIR} DEFINE LITEHTML_UTF8
    LINK ${LITEHTML_LIBRARY})
  system_library(gumbo HEADERS "<gumbo" LINK ${GUMBO_LINK_LIBRARIES})
endmacro()

# Gives a floor's library the system libraries its files include (see system_library), and sorts
# its sources into batches (see batch_floor_sources).
function(link_system_libraries floor)
  set(target teacher_${floor})
  floor_files(headers ${floor} *.h)
  floor_files(sources ${floor} *.cpp)
  set(used "")
  set(plain "")
  set(apart "")
  foreach(file IN LISTS headers sources)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    set(c_libraries "")
    foreach(library IN LISTS SYSTEM_LIBRARIES)
      set(pattern "${SYSTEM_LIBRARY_${library}_HEADERS}")
      if(NOT includes MATCHES "${pattern}")
        continue()
      endif()
      list(APPEND used ${library})
      if(file MATCHES "\\.h$")
        # The floor's sources that include this header count as including the library.
        file(RELATIVE_PATH header ${CMAKE_SOURCE_DIR}/src ${file})
        string(REPLACE "." "\\." header ${header})
        set(SYSTEM_LIBRARY_${library}_HEADERS "${pattern}|\"${header}\"")
        continue()
      endif()
      if(NOT SYSTEM_LIBRARY_${library}_CXX)
        list(APPEND c_libraries ${library})
      endif()
      if(SYSTEM_LIBRARY_${library}_SOURCE_OPTIONS)
        set_property(SOURCE ${file} APPEND PROPERTY COMPILE_OPTIONS ${SYSTEM_LIBRARY_${library}_SOURCE_OPTIONS})
        set_property(SOURCE ${file} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    if(file MATCHES "\\.h$")
      continue()
    elseif(c_libraries)
      list(JOIN c_libraries "_" group)
      set_property(SOURCE ${file} PROPERTY UNITY_GROUP "${floor}_${group}")
      list(APPEND apart "${floor}_${group}")
    else()
      list(APPEND plain ${file})
    endif()
  endforeach()
  batch_floor_sources(${target} "${plain}" "${apart}" ${sources})
  list(REMOVE_DUPLICATES used)
  foreach(library IN LISTS used)
    target_include_directories(${target} PRIVATE ${SYSTEM_LIBRARY_${library}_INCLUDE})
    target_compile_definitions(${target} PRIVATE ${SYSTEM_LIBRARY_${library}_DEFINE})
    target_link_libraries(${target} PRIVATE ${SYSTEM_LIBRARY_${library}_LINK})
  endforeach()
endfunction()

# A floor's sources compile in batches of its own (each batch parses the shared headers once, see
# CMakeLists.txt): the PLAIN sources in as few batches of at most TEACHER_FLOOR_BATCH_SIZE as
# hold them, of even sizes, so no batch is a small remainder that pays the headers for one or
# two sources. The others already carry their group (a floor and the C libraries they include,
# GROUPS); a group of one source compiles as that source.
set(TEACHER_FLOOR_BATCH_SIZE 24)
function(batch_floor_sources target plain groups)
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
  list(LENGTH plain count)
  if(count GREATER 0)
    math(EXPR batches "(${count} + ${TEACHER_FLOOR_BATCH_SIZE} - 1) / ${TEACHER_FLOOR_BATCH_SIZE}")
    math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
    set(index 0)
    foreach(file IN LISTS plain)
      math(EXPR batch "${index} / ${size}")
      set_property(SOURCE ${file} PROPERTY UNITY_GROUP "${target}_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
  foreach(file IN LISTS ARGN)
    get_property(group SOURCE ${file} PROPERTY UNITY_GROUP)
    set(members ${groups})
    list(FILTER members INCLUDE REGEX "^${group}$")
    list(LENGTH members count)
    if(count EQUAL 1)
      set_property(SOURCE ${file} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Links a floor's library with the floors it builds on, or where one is not made in this build,
# with the floors that one builds on.
function(link_floors_beneath target scope)
  foreach(floor IN LISTS ARGN)
    if(TARGET teacher_${floor})
      target_link_libraries(${target} ${scope} teacher_${floor})
    else()
      link_floors_beneath(${target} ${scope} ${FLOOR_${floor}_BELOW})
    endif()
  endforeach()
endfunction()

# Makes the libraries of the floors named (all floors when none are) and `teacher`; sets
# TEACHER_FLOOR_LIBRARIES to their targets. A floor links the floors it names that are made here
# (for one left out, those beneath it): a build of some floors links what their code calls of
# those only (a call into a floor left out fails the link: add that floor to the build's list).
# A floor without sources yet stands for the floors it builds on.
function(add_teacher_floors)
  read_floors(${CMAKE_SOURCE_DIR}/src/floors.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/floors.txt)
  check_every_source_has_a_floor()
  set(floors ${ARGN})
  if(NOT floors)
    set(floors ${TEACHER_FLOORS})
  endif()
  declare_system_libraries()

  set(libraries "")
  foreach(floor IN LISTS floors)
    if(NOT floor IN_LIST TEACHER_FLOORS)
      message(FATAL_ERROR "${floor} is not a floor of src/floors.txt")
    endif()
    floor_files(sources ${floor} *.cpp)
    if(sources)
      add_library(teacher_${floor} STATIC ${sources})
      list(APPEND libraries teacher_${floor})
    else()
      add_library(teacher_${floor} INTERFACE)
    endif()
  endforeach()

  # The ground of every floor: the code's include root, the version, asio without boost (the run
  # loop's, which the floors above wait on; defined alike on every floor, as the precompiled header
  # shared by all floors needs), the threads, JSON, and the generated header of the checkout's and build's paths (BuildPaths.h, which only the few sources
  # and tests using them include: kept out of the code's compile lines, objects are the same in
  # every checkout, so the compiler cache serves them across worktrees).
  target_include_directories(teacher_base PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(teacher_base PUBLIC ASIO_STANDALONE TEACHER_VERSION="${PROJECT_VERSION}")
  target_link_libraries(teacher_base PUBLIC Threads::Threads nlohmann_json::nlohmann_json)
  # -pthread on every floor, as pango's flags give it to the floors that draw: the floors share
  # one precompiled header, which GCC takes only where _REENTRANT is defined alike.
  target_compile_options(teacher_base PUBLIC -pthread)
  # The standard library's and JSON's headers, compiled once for all floors.
  target_precompile_headers(teacher_base PRIVATE
    <string> <string_view> <vector> <map> <unordered_map> <memory> <functional>
    <optional> <variant> <chrono> <algorithm> <nlohmann/json.hpp>)
  write_pch_digest(teacher_base)

  foreach(floor IN LISTS floors)
    set(target teacher_${floor})
    set(scope PUBLIC)
    if(NOT target IN_LIST libraries)
      set(scope INTERFACE)
    endif()
    link_floors_beneath(${target} ${scope} ${FLOOR_${floor}_BELOW})
    foreach(other IN LISTS FLOOR_${floor}_BESIDE)
      if(TARGET teacher_${other})
        target_link_libraries(${target} ${scope} teacher_${other})
      endif()
    endforeach()
    if(scope STREQUAL "PUBLIC")
      link_system_libraries(${floor})
      if(NOT floor STREQUAL "base")
        target_precompile_headers(${target} REUSE_FROM teacher_base)
      endif()
    endif()
  endforeach()

  add_library(teacher INTERFACE)
  list(TRANSFORM floors PREPEND teacher_ OUTPUT_VARIABLE floor_targets)
  target_link_libraries(teacher INTERFACE ${floor_targets})
  set(TEACHER_FLOOR_LIBRARIES ${libraries} PARENT_SCOPE)
endfunction()

# The checkout's and build's paths: the generated header BuildPaths.h names them, the generated
# BuildPaths.cpp (compiled alone into teacher_base) holds them, so the sources including the header
# compile to the same text in every checkout and the compiler cache serves their batches across
# checkouts. A build without the programs gives their paths empty.
function(write_build_paths)
  set(client_path "")
  set(probe_path "")
  if(TARGET teacher-client)
    set(client_path "$<TARGET_FILE:teacher-client>")
  endif()
  if(TARGET signal-probe)
    set(probe_path "$<TARGET_FILE:signal-probe>")
  endif()
  set(names TEACHER_SOURCE_DIR TEACHER_ARTWORK_DIR SCHOOL_SIM_DATA_DIR SCHOOL_SIM_GENERATED_DIR
            TEACHER_SAMPLE_MEDIA_DIR TEACHER_CLIENT_PATH SIGNAL_PROBE_PATH)
  set(values "${CMAKE_SOURCE_DIR}" "${ARTWORK_DIR}" "${CMAKE_SOURCE_DIR}/tools/school-sim/data"
             "${SIM_GENERATED_DIR}" "${SAMPLE_MEDIA_DIR}" "${client_path}" "${probe_path}")
  set(header "#pragma once\n// Made by CMake: the paths of this checkout and its build (BuildPaths.cpp holds them).\n")
  set(source "// Made by CMake: the paths of this checkout and its build.\n#include \"BuildPaths.h\"\n")
  foreach(name value IN ZIP_LISTS names values)
    string(TOLOWER "${name}" variable)
    string(APPEND header "extern const char* const teacher_build_${variable};\n#define ${name} (teacher_build_${variable})\n")
    string(APPEND source "const char* const teacher_build_${variable} = \"${value}\";\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/BuildPaths.h CONTENT "${header}")
  set(paths_source ${CMAKE_BINARY_DIR}/generated/BuildPaths.cpp)
  file(GENERATE OUTPUT ${paths_source} CONTENT "${source}")
  set_source_files_properties(${paths_source} PROPERTIES GENERATED TRUE SKIP_UNITY_BUILD_INCLUSION ON
    SKIP_PRECOMPILE_HEADERS ON)
  target_sources(teacher_base PRIVATE ${paths_source})
endfunction()
