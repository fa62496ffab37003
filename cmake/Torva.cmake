# torva_module(NAME [DEPS target...] [TEST_DEPS target...] [QT] [THREADS] [DATA])
#
# The library of the current folder: every .cpp here except *_test.cpp and
# *_main.cpp. Its tests (*_test.cpp) form one binary, <NAME>_tests, registered
# with CTest and labelled with its top folder (platform/fs: "platform"); with
# THREADS also "threads", which CI runs again under ThreadSanitizer. QT turns
# on Qt's moc for the folder. DATA: the tests read the generated data, so
# they run after the fixture that writes it, with TORVA_DATA_DIR (build/data). Headers are included from the top of the tree: "support/file.h".
# DEPS names every folder the library includes, TEST_DEPS what only its tests
# (*_test.cpp, *_testing.h) include besides; scripts/check-layers holds the
# includes to these (a ctest). The tests and benchmarks are built with
# TORVA_SOURCE_DIR, the top of the source tree.
function(torva_module name)
  cmake_parse_arguments(ARG "QT;THREADS;DATA" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "_(test|main)\\.cpp$")
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)

  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()

  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE TORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(ARG_QT)
      set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" labels "${rel}")
    if(ARG_THREADS)
      list(APPEND labels threads)
    endif()
    set(env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy)
    set(data "")
    if(ARG_DATA)
      target_compile_definitions(${name}_tests PRIVATE TORVA_DATA_DIR="${CMAKE_BINARY_DIR}/data")
      set(data " FIXTURES_REQUIRED data")
    endif()
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # Labels and environment are lists, which the discovery's PROPERTIES would
    # split into separate arguments: set them on the discovered tests instead,
    # from a file CTest reads after the discovery's own.
    set(props ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_properties.cmake)
    file(WRITE ${props}
      "if(${name}_tests_TESTS)\n"
      "  set_tests_properties(\${${name}_tests_TESTS} PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${env}\"${data})\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
  endif()
endfunction()

# torva_program(NAME SOURCES... DEPS target...): a program in build/bin.
function(torva_program name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# torva_bench(NAME SOURCES... DEPS target...): a Google Benchmark program in
# build/bin, built unless TORVA_BENCH is off.
function(torva_bench name)
  if(NOT TORVA_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE TORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# torva_fuzz(NAME SOURCES... DEPS target...): a libFuzzer target, built only
# with TORVA_FUZZ on (clang). Every fuzz target is part of the target
# "fuzzers"; scripts/fuzz runs each for a bounded time.
if(TORVA_FUZZ)
  # The libraries under test need the coverage and sanitizer instrumentation too.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()
function(torva_fuzz name)
  if(NOT TORVA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(fuzzers ${name})
endfunction()
