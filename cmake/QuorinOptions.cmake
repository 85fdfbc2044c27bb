# Build options and project-wide settings, set once before any folder is configured.

option(QUORIN_BENCHMARKS "Build the benchmarks under bench/ (when Google Benchmark is installed)" ON)
option(QUORIN_WERROR "Treat warnings in host code as errors (scripts/test turns it on)" OFF)

# The deliverable's identity: the defaults domain, the D-Bus service and the log's bundle record.
set(QUORIN_BUNDLE_ID "com.quorinpro.app" CACHE STRING "Bundle identifier of the application")
# The build number of the application; by default the version itself.
set(QUORIN_BUILD_VERSION "${PROJECT_VERSION}" CACHE STRING "Build number of the application")
# The shared folder beside the repository (fixtures that are not ours to copy), when it exists; a
# work tree elsewhere names it.
get_filename_component(quorin_shared_default ${PROJECT_SOURCE_DIR}/../shared ABSOLUTE)
set(QUORIN_SHARED_DIR ${quorin_shared_default} CACHE PATH "The shared folder of test documents")
