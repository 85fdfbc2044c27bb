# Shared build helpers: warnings, source lists, library, test and benchmark targets.

set(QUORIN_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QUORIN_WARNINGS -Wshadow=local)
endif()
if(QUORIN_WERROR)
  list(APPEND QUORIN_WARNINGS -Werror)
endif()

# The link option of the shared libraries that hosts load: every symbol they use is found at the
# link, not at the load. Under clang's sanitizers the runtime is linked into programs only, and a
# library leaves its symbols to the program that loads it.
if(QUORIN_SANITIZE OR QUORIN_FUZZ)
  set(QUORIN_NO_UNDEFINED "")
else()
  set(QUORIN_NO_UNDEFINED -Wl,--no-undefined)
endif()

# quorin_warnings(<target>): the project's warning set on one target.
function(quorin_warnings target)
  target_compile_options(${target} PRIVATE ${QUORIN_WARNINGS})
endfunction()

# quorin_sources(<var> [EXCLUDE <subfolder>...])
# The current folder's sources (*.cpp and *.hpp), globbed recursively: a file joins its target by
# being anywhere under the folder. Subfolders that hold other programs (a test's helper/) are named
# in EXCLUDE; the glob is checked again at every build, so new files need no re-run of CMake.
function(quorin_sources var)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  foreach(subfolder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${subfolder}/")
  endforeach()
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# quorin_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per source folder. Every source includes from the repository root
# ("core/model/Grade.hpp"); that root is the one include directory.
function(quorin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  quorin_warnings(${name})
endfunction()

# quorin_test(<name> SOURCES ... DEPS ... [ENVIRONMENT ...] [CRASHES_ON_PURPOSE])
# A GoogleTest program; every test runs with its own HOME and XDG folders under the build tree
# and finds the build tree's resources. In a sanitizer build, the sanitizers' options and
# suppressions come through the environment; CRASHES_ON_PURPOSE leaves fatal signals to the
# programs of tests that start helpers dying of them.
function(quorin_test name)
  cmake_parse_arguments(ARG "CRASHES_ON_PURPOSE" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(ARG_CRASHES_ON_PURPOSE)
    set(sanitizers ${QUORIN_SANITIZER_ENVIRONMENT} ${QUORIN_SANITIZER_CRASH_ENVIRONMENT})
  else()
    set(sanitizers ${QUORIN_SANITIZER_ENVIRONMENT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE QUORIN_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                             QUORIN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  quorin_warnings(${name})
  # Each test is a process of its own and runs beside the others, so each gets a home of its own:
  # tests of one program would otherwise see each other's files.
  set(home "${CMAKE_BINARY_DIR}/test-homes/${name}/\${id}")
  set(environment
    HOME=${home} XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
    XDG_STATE_HOME=${home}/.local/state XDG_CACHE_HOME=${home}/.cache
    QUORIN_RESOURCES=${CMAKE_BINARY_DIR}/resources QT_QPA_PLATFORM=offscreen ${sanitizers}
    # What the application's main sets first (platform::gpu::prepareEnvironment), for programs
    # whose main is the test runner's.
    HWLOC_PLUGINS_PATH=/dev/null ${ARG_ENVIRONMENT})
  gtest_discover_tests(${name} TEST_LIST ${name}_TESTS DISCOVERY_TIMEOUT 60)
  # Discovery splits a list-valued ENVIRONMENT into separate properties, so the variables are set
  # on each discovered test by a script ctest reads after the discovered list.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_script}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  string(MAKE_C_IDENTIFIER \"\${test}\" id)\n"
    "  file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/test-homes/${name}/\${id}\")\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${environment}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()

# quorin_benchmark(<name> SOURCES ... DEPS ...)
function(quorin_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  quorin_warnings(${name})
endfunction()

include(QuorinKernels)

# quorin_test_lock(<test program> <regex> <lock>)
# Discovered tests of the program whose names match run one at a time with every other test that
# takes the same lock (for tests that share one session-bus name, say).
function(quorin_test_lock name pattern lock)
  set(lock_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_${lock}_lock.cmake)
  file(WRITE ${lock_script}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  if(test MATCHES \"${pattern}\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK ${lock})\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${lock_script})
endfunction()
