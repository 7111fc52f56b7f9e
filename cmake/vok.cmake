# Helpers shared by every folder of the tree.
#
#   vok_library(NAME name [SOURCES ...] [GLOB_DIR dir...] [DEPS ...] [INCLUDE dir...])
#     A static library. Without SOURCES, every *.cpp in the GLOB_DIR folders
#     (default src/); its public headers in the INCLUDE folders (default include/).
#
#   vok_test(NAME name [SOURCES ...] [DEPS ...])
#     A GoogleTest binary registered with CTest. Without SOURCES, every
#     *_test.cpp in tests/. The test's working directory is the build tree, and
#     VOK_SOURCE_DIR / VOK_SHARED_DIR name the sources and ../shared. Each test
#     requires the fixture VOK_TREE_FIXTURE (cmake/tree_checks.cmake).
#
#   vok_fuzzer(NAME name SOURCES ... DEPS ... SEEDS file|folder...)
#     A libFuzzer target, built only with VOK_FUZZ=ON under clang. In every
#     other build the same sources become name_replay, which CTest runs over
#     the seeds (a folder gives its regular files), so each seed goes through
#     the reader in every test run, also under the sanitizers.
#
#   vok_benchmark(NAME name SOURCES ... DEPS ...)
#
#   vok_system_library(target imported pkg-config-module)
#     Links our library `target` privately with a system library: the shared
#     one (the imported target), or in a program whose VOK_STATIC_SYSTEM_LIBS
#     property is ON its static archives with theirs (pkg-config --static).

# A checkout elsewhere (a git worktree) names the shared data with
# -DVOK_SHARED_DIR=DIR.
if(NOT DEFINED VOK_SHARED_DIR)
  get_filename_component(VOK_SHARED_DIR ${CMAKE_SOURCE_DIR}/../shared ABSOLUTE)
endif()

# Headers that only a folder's own code includes live in its src/: the
# folder's libraries, tests, fuzzers and benchmarks see them, nothing else.
function(vok_private_headers target)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
endfunction()

function(vok_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS;GLOB_DIR;INCLUDE" ${ARGN})
  if(NOT A_SOURCES)
    if(NOT A_GLOB_DIR)
      set(A_GLOB_DIR src)
    endif()
    foreach(dir IN LISTS A_GLOB_DIR)
      file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
      list(APPEND A_SOURCES ${dir_sources})
    endforeach()
  endif()
  if(NOT A_INCLUDE)
    set(A_INCLUDE include)
  endif()
  add_library(${A_NAME} STATIC ${A_SOURCES})
  foreach(dir IN LISTS A_INCLUDE)
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  vok_private_headers(${A_NAME})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
endfunction()

function(vok_test)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vok_private_headers(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${A_NAME} PRIVATE
    VOK_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    VOK_SHARED_DIR="${VOK_SHARED_DIR}"
    VOK_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    VOK_SHARE_DIR="${VOK_SHARE_DIR}")
  gtest_discover_tests(${A_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VOKHOME=${VOK_SHARE_DIR}" FIXTURES_REQUIRED ${VOK_TREE_FIXTURE})
endfunction()

function(vok_fuzzer)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT A_SEEDS)
    message(FATAL_ERROR "vok_fuzzer(${A_NAME}): name its SEEDS")
  endif()
  set(seeds)
  foreach(s IN LISTS A_SEEDS)
    if(NOT IS_ABSOLUTE ${s})
      set(s ${CMAKE_CURRENT_SOURCE_DIR}/${s})
    endif()
    if(NOT EXISTS ${s})
      message(FATAL_ERROR "vok_fuzzer(${A_NAME}): no seeds at ${s}")
    endif()
    list(APPEND seeds ${s})
  endforeach()
  if(VOK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${A_NAME} ${A_SOURCES})
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
    target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/platform/fuzzkit)
    vok_private_headers(${A_NAME})
    # tools/fuzz.sh runs each target over a copy of these.
    list(JOIN seeds " " seed_words)
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${A_NAME} ${seed_words}\n")
  else()
    add_executable(${A_NAME}_replay ${A_SOURCES} ${PROJECT_SOURCE_DIR}/platform/fuzzkit/replay_main.cpp)
    set_target_properties(${A_NAME}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_link_libraries(${A_NAME}_replay PRIVATE ${A_DEPS})
    target_include_directories(${A_NAME}_replay PRIVATE ${PROJECT_SOURCE_DIR}/platform/fuzzkit)
    vok_private_headers(${A_NAME}_replay)
    add_test(NAME ${A_NAME}.seed_replay COMMAND ${A_NAME}_replay ${seeds} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${A_NAME}.seed_replay PROPERTIES ENVIRONMENT "VOKHOME=${VOK_SHARE_DIR}"
                                                         FIXTURES_REQUIRED ${VOK_TREE_FIXTURE})
  endif()
endfunction()

function(vok_benchmark)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(VOK_BENCH)
    find_package(benchmark QUIET)
    if(benchmark_FOUND)
      add_executable(${A_NAME} ${A_SOURCES})
      set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
      target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} benchmark::benchmark)
      vok_private_headers(${A_NAME})
    endif()
  endif()
endfunction()

# Each shared library a program loads costs every start of it, a tenth of a
# millisecond for a small one and most of one for SQLite (its relocations
# and symbol bindings: 9.9 ms beside 9.0 ms for vokrun starting plexmor with
# a command it refuses). The programs that the system starts over and over
# (the topology build's programs start several times in each coverage
# import) take the system libraries' static archives; the rest, the tests
# above all, keep the shared libraries, which keeps the build trees small.
# Without a complete set of archives every program links the shared library.
function(vok_system_library target imported pkg)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(vok_sys_${pkg} QUIET ${pkg})
  set(archives)
  if(vok_sys_${pkg}_FOUND)
    foreach(name IN LISTS vok_sys_${pkg}_STATIC_LIBRARIES)
      # The C library's parts stay shared. Repeats stay too: an archive that
      # a later one needs (zlib for libpng) must follow it again.
      if(name MATCHES "^(c|m|dl|rt|pthread)$")
        continue()
      endif()
      find_library(VOK_ARCHIVE_${name} NAMES lib${name}.a HINTS ${vok_sys_${pkg}_STATIC_LIBRARY_DIRS})
      if(NOT VOK_ARCHIVE_${name})
        set(archives)
        break()
      endif()
      list(APPEND archives ${VOK_ARCHIVE_${name}})
    endforeach()
  endif()
  if(archives)
    target_link_libraries(${target} PRIVATE
      "$<IF:$<BOOL:$<TARGET_PROPERTY:VOK_STATIC_SYSTEM_LIBS>>,${archives},${imported}>")
  else()
    target_link_libraries(${target} PRIVATE ${imported})
  endif()
endfunction()
