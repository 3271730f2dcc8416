# Imported targets for the system libraries lucent builds on (all from Debian packages).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
find_library(DIVSUFSORT_LIB divsufsort REQUIRED)
find_path(DIVSUFSORT_INCLUDE divsufsort.h REQUIRED)
add_library(divsufsort::divsufsort UNKNOWN IMPORTED)
set_target_properties(divsufsort::divsufsort PROPERTIES
  IMPORTED_LOCATION ${DIVSUFSORT_LIB} INTERFACE_INCLUDE_DIRECTORIES ${DIVSUFSORT_INCLUDE})

# Tests and benchmarks only: GoogleTest, Google Benchmark and the references the benchmarks
# compare against. The game builds and runs without them.
if(LUCENT_TESTS)
  find_package(GTest QUIET)
  find_package(benchmark QUIET)
  pkg_check_modules(LZMA QUIET IMPORTED_TARGET liblzma)
  pkg_check_modules(ZSTD QUIET IMPORTED_TARGET libzstd)
  pkg_check_modules(PIXMAN QUIET IMPORTED_TARGET pixman-1)
  find_package(BZip2 QUIET)
  if(GTest_FOUND AND benchmark_FOUND AND LZMA_FOUND AND ZSTD_FOUND AND PIXMAN_FOUND AND BZIP2_FOUND)
    set(LUCENT_BUILD_TESTS ON)
  else()
    message(STATUS "Tests and benchmarks are not built: run scripts/install-deps --test for their packages")
  endif()
endif()
