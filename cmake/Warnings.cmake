# Warnings as errors for the program's own targets (not for third-party headers).
function(arkvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 at -O3 reports a bogus memcpy overlap inside libstdc++'s string insert, which
    # every `"text" + std::string` reaches (GCC bug 105651, fixed in 13): drop that one
    # diagnostic in the -O3 build rather than rewrite an ordinary idiom everywhere.
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
endfunction()
# A GoogleTest executable registered with CTest, one test per case named Suite.Case (which is
# how CI picks them out). The target test_programs builds all of these programs and nothing
# else, for builds that run only them (the sanitizer builds). A discovered test keeps one
# label: the properties pass through a generated script that splits a list.
function(arkvel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  arkvel_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 30)
  set_property(GLOBAL APPEND PROPERTY ARKVEL_TEST_PROGRAMS ${name})
endfunction()
include(GoogleTest)
