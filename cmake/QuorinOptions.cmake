# Build options and project-wide settings, set once before any folder is configured.

option(QUORIN_BENCHMARKS "Build the benchmarks under bench/ (when Google Benchmark is installed)" ON)
option(QUORIN_WERROR "Treat warnings in host code as errors (scripts/test turns it on)" OFF)
set(QUORIN_SANITIZE "" CACHE STRING
    "Sanitizers for every target, as -fsanitize takes them: address,undefined or thread; empty for none")

# The deliverable's identity: the defaults domain, the D-Bus service and the log's bundle record.
set(QUORIN_BUNDLE_ID "com.quorinpro.app" CACHE STRING "Bundle identifier of the application")
# The update feed (https) and the base64 Ed25519 key its archives are signed with; without both the
# application checks for no updates.
set(QUORIN_UPDATE_FEED "" CACHE STRING "Update feed of the released application")
set(QUORIN_UPDATE_KEY "" CACHE STRING "Public key of the update archives")
# The build number of the application; by default the version itself.
set(QUORIN_BUILD_VERSION "${PROJECT_VERSION}" CACHE STRING "Build number of the application")
# Where the install puts the libraries that hosts load (the plug-in service, the extension),
# relative to the prefix; they find their resources from there.
set(QUORIN_INSTALL_LIBRARY_DIR lib/quorin-pro)

# Symbols are hidden unless marked: a shared library built from these objects (the plug-in service,
# the extension) exports only its entry points.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(QUORIN_SANITIZE)
  if(QUORIN_SANITIZE MATCHES "thread" AND QUORIN_SANITIZE MATCHES "address")
    message(FATAL_ERROR "QUORIN_SANITIZE: thread cannot be combined with address")
  endif()
  # Frame pointers keep the reports' stacks whole; any report fails its test.
  add_compile_options(-fsanitize=${QUORIN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUORIN_SANITIZE})
  # What lies in libraries built without the sanitizers is suppressed by the files in
  # tests/sanitizers, handed to every test through its environment.
  set(supp ${PROJECT_SOURCE_DIR}/tests/sanitizers)
  # use_sigaltstack=0: PoCL's LLVM gives threads alternate signal stacks of its own on the heap
  # (at the first OpenCL device enumeration), which AddressSanitizer would otherwise unmap as its
  # own when such a thread ends, and die of it. intercept_tls_get_addr=0: the leak check at exit
  # would read the dynamic TLS blocks of PoCL's threads while they end, and die of that now and
  # then ("Tracer caught signal 11"); what lies only in those blocks is PoCL's, suppressed anyway.
  set(asan_options "use_sigaltstack=0:intercept_tls_get_addr=0")
  set(QUORIN_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1:${asan_options}"
    "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=suppressions=${supp}/ubsan.supp:print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=suppressions=${supp}/tsan.supp:halt_on_error=1:second_deadlock_stack=1")
  # For programs that die of a signal on purpose: the sanitizer leaves the signal to the program.
  set(QUORIN_SANITIZER_CRASH_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:${asan_options}:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"
    "TSAN_OPTIONS=suppressions=${supp}/tsan.supp:halt_on_error=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0")
endif()
