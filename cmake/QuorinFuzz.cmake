# The fuzz harnesses under tests/fuzz: libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# built only with clang and -DQUORIN_FUZZ=ON, in a build folder of their own. CI does not run them.

option(QUORIN_FUZZ "Build the fuzz harnesses under tests/fuzz (clang only)" OFF)
set(QUORIN_FUZZ_ENABLED OFF)
if(QUORIN_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(QUORIN_FUZZ_ENABLED ON)
    # Every library a harness reaches is instrumented for coverage and checked by the sanitizers.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  else()
    message(WARNING "QUORIN_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14); the harnesses are not built")
  endif()
endif()

# quorin_fuzzer(<name> SOURCES ... DEPS ... SEEDS <folders or files>...)
# A libFuzzer program tests/fuzz/<name>, and beside it run-<name>, which fuzzes for the given
# number of seconds (60 unless told) into a corpus folder of its own, seeded from SEEDS.
function(quorin_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  quorin_warnings(${name})
  add_dependencies(quorin_fuzzers ${name})
  list(JOIN ARG_SEEDS "\" \"" seeds)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/run-${name})
  file(WRITE ${script}
    "#!/bin/sh\n"
    "# Fuzzes ${name} for \${1:-60} seconds; new inputs go to corpus-${name}, findings to findings-${name}.\n"
    "cd \"$(dirname \"$0\")\" || exit 1\n"
    "mkdir -p corpus-${name} findings-${name}\n"
    "exec ./${name} -max_total_time=\"\${1:-60}\" -timeout=10 -rss_limit_mb=2048 -artifact_prefix=findings-${name}/ "
    "corpus-${name} \"${seeds}\"\n")
  file(CHMOD ${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
       WORLD_EXECUTE)
endfunction()
