# Every third-party package of the build, found once here so each folder only links targets.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(TBB REQUIRED)
find_package(Imath REQUIRED)
find_package(OpenCL REQUIRED)
find_package(pugixml REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg SvgWidgets DBus Network)
# The sound of clips during playback.
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia)

# SLEEF: the vector maths of the CPU device's wide kernel variants.
find_library(QUORIN_SLEEF_LIBRARY sleef REQUIRED)

pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  include(GoogleTest)
endif()

if(QUORIN_BENCHMARKS)
  find_package(benchmark QUIET)
  # The reference beside some benchmarks. Debian's CMake package file points at a non-existent
  # include folder, so pkg-config finds it.
  pkg_check_modules(OCIO QUIET IMPORTED_TARGET OpenColorIO)
  if(NOT OCIO_FOUND)
    message(STATUS "OpenColorIO not found: the benchmarks run without its reference transforms")
  endif()
endif()
