# How every target of the project is built: one warning set, the hardening
# flags of an optimised build (Hardening.cmake), and the sanitizer or fuzzing
# instrumentation of the configuration, set per target.

# Warnings, and the instrumentation the configuration asks for.
function(cfgedit_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  cfgedit_hardening(${target})
  # GCC 12 reports std::string's own `"text" + string` as an overlapping copy
  # once it optimises (GCC bug 105329, mended in GCC 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(CFGEDIT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CFGEDIT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(CFGEDIT_FUZZ)
    # Libraries are instrumented for coverage; only a fuzz target links the
    # fuzzer's own main (cfgedit_fuzz_target).
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A library of one folder: every .cpp in it except the tests, fuzz targets and
# mains. Its include root is the folder itself, so a source sees only the
# headers of the libraries it links. Its name joins the global property
# CFGEDIT_LIBRARIES, the list the layering checks go through.
#   cfgedit_library(name [PUBLIC lib...] [PRIVATE lib...])
function(cfgedit_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$|_fuzz\\.cpp$|/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  cfgedit_target_options(${name})
  set_property(GLOBAL APPEND PROPERTY CFGEDIT_LIBRARIES ${name})
endfunction()

# A GoogleTest program of the given sources, linked with the libraries given
# and GoogleTest's main; ctest runs each of its tests on its own, with the
# label (unit, e2e) and, where given, a time limit in seconds. The tests
# that MACHINE_WIDE names by a GoogleTest pattern ("Suite.Test", "Suite.*",
# several joined by ":") change something the whole machine shares: they
# hold the ctest RESOURCE_LOCK given after the pattern, so that no two of
# them run at once. Each test is told its locks in CFGEDIT_RESOURCE_LOCKS,
# so that a KernelSetting held without them fails instead of racing.
#   cfgedit_test_program(name LABEL label [TIMEOUT seconds] SOURCES file...
#                        [LIBRARIES lib...] [MACHINE_WIDE pattern lock])
function(cfgedit_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT" "SOURCES;LIBRARIES;MACHINE_WIDE")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main)
  cfgedit_target_options(${name})
  set(properties LABELS ${arg_LABEL})
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(NOT arg_MACHINE_WIDE)
    gtest_discover_tests(${name} PROPERTIES ${properties} ENVIRONMENT CFGEDIT_RESOURCE_LOCKS=
                         DISCOVERY_TIMEOUT 60)
    return()
  endif()
  list(GET arg_MACHINE_WIDE 0 pattern)
  list(GET arg_MACHINE_WIDE 1 lock)
  gtest_discover_tests(${name} TEST_FILTER "-${pattern}" PROPERTIES ${properties}
                       ENVIRONMENT CFGEDIT_RESOURCE_LOCKS= DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} TEST_FILTER "${pattern}" PROPERTIES ${properties}
                       RESOURCE_LOCK ${lock} ENVIRONMENT CFGEDIT_RESOURCE_LOCKS=${lock}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# The unit tests beside a library's sources: every *_test.cpp in the folder,
# linked with the libraries given and the shared test support.
#   cfgedit_unit_tests(name lib... [MACHINE_WIDE pattern lock])
function(cfgedit_unit_tests name)
  if(NOT CFGEDIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MACHINE_WIDE")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  cfgedit_test_program(${name} LABEL unit SOURCES ${tests}
                       LIBRARIES ${arg_UNPARSED_ARGUMENTS} test_support
                       MACHINE_WIDE ${arg_MACHINE_WIDE})
endfunction()

# A libFuzzer target (clang only) over the libraries it links; its program
# state is reset through the shared test support before every input.
function(cfgedit_fuzz_target name source)
  if(NOT CFGEDIT_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN} program_state_reset)
  cfgedit_target_options(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
