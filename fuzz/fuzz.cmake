# The fuzz targets (-DTEACHER_FUZZ=ON, with clang): one libFuzzer program per parser of outside
# input. Only the code they reach is built, instrumented for coverage and under AddressSanitizer
# and UndefinedBehaviorSanitizer; the helper programs that make seed files are built plain.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (CC=clang CXX=clang++)")
endif()

optimise_lightly()
set(FUZZ_SANITIZERS address,undefined)
set(FUZZ_CODE_FLAGS -fsanitize=fuzzer-no-link,${FUZZ_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)

# The code under test: the floors the parsers reach, and as sources compile in batches, the
# floors their neighbours call (the subsystems whose screens the emoji view's and the public
# replies' neighbours open), declared as the main build declares them (their include folders,
# definitions and libraries) and instrumented. Only what the targets call is linked of them; a
# call into a floor left out fails the link: add that floor here. `teacher` stands for them, as in
# the main build.
add_teacher_floors(base gfx net store device audio player pdf web ui core login timetable inclass exams
                   playback campus messaging public)
foreach(library IN LISTS TEACHER_FLOOR_LIBRARIES)
  target_compile_options(${library} PRIVATE ${FUZZ_CODE_FLAGS})
endforeach()

add_subdirectory(${CMAKE_SOURCE_DIR}/tools/pinyin-table ${CMAKE_BINARY_DIR}/pinyin-table)

# Files the tests' fixtures are made of (the sample clips and courseware), made as the main
# build makes them, to seed the binary formats.
set(SIM_GENERATED_DIR ${CMAKE_BINARY_DIR}/sim-files CACHE INTERNAL "files the build makes")
add_custom_target(sim-files ALL)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/sample-media ${CMAKE_BINARY_DIR}/sample-media)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/course-files ${CMAKE_BINARY_DIR}/course-files)

set(ARTWORK_DIR ${CMAKE_BINARY_DIR}/artwork/images)
write_build_paths()

# One program per fuzz/<name>_fuzz.cpp, with its seed folder seeds/<name>/ in the build tree:
# the committed text seeds of fuzz/seeds/<name>/ and the fixtures gather-seeds.sh picks.
file(GLOB FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
set(FUZZ_TARGET_NAMES "")
foreach(fuzz_source ${FUZZ_TARGET_SOURCES})
  get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
  add_executable(${fuzz_name} ${fuzz_source})
  target_compile_options(${fuzz_name} PRIVATE ${FUZZ_CODE_FLAGS})
  target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer,${FUZZ_SANITIZERS})
  target_include_directories(${fuzz_name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(${fuzz_name} PRIVATE teacher)
  list(APPEND FUZZ_TARGET_NAMES ${fuzz_name})
endforeach()
# The PDF target runs the worker's engine and server in its own process, as the worker does: they
# live beside the worker's main, and only they take the PDF library.
pkg_check_modules(PDF_WORKER_POPPLER REQUIRED IMPORTED_TARGET poppler-cpp poppler-glib)
pkg_check_modules(PDF_WORKER_SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
target_sources(pdf_document_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tools/pdf-worker/PdfEngine.cpp
  ${CMAKE_SOURCE_DIR}/tools/pdf-worker/PdfWorkerServer.cpp ${CMAKE_SOURCE_DIR}/tools/pdf-worker/PdfWorkerConfinement.cpp
  ${CMAKE_SOURCE_DIR}/tools/pdf-worker/PdfLinkLibrary.cpp)
target_include_directories(pdf_document_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(pdf_document_fuzz PRIVATE PkgConfig::PDF_WORKER_POPPLER PkgConfig::PDF_WORKER_SECCOMP ${CMAKE_DL_LIBS})

# The voice codec's seeds, from the codec tests' built inputs.
add_executable(voice-seeds ${CMAKE_SOURCE_DIR}/fuzz/voice-seeds.cpp)
target_include_directories(voice-seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests)
set(VOICE_SEEDS_DIR ${CMAKE_BINARY_DIR}/fixture-seeds/amr_codec)
add_custom_command(OUTPUT ${VOICE_SEEDS_DIR}/frames.amr
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VOICE_SEEDS_DIR}
  COMMAND voice-seeds ${VOICE_SEEDS_DIR}
  DEPENDS voice-seeds
  COMMENT "Writing the voice codec's seeds")

add_custom_target(fuzz-seeds ALL
  COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/gather-seeds.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
    ${FUZZ_TARGET_NAMES}
  DEPENDS ${VOICE_SEEDS_DIR}/frames.amr
  COMMENT "Gathering the fuzz targets' seeds")
add_dependencies(fuzz-seeds sim-files)
