# lucent_library(NAME DEPS...): one static library made of every .cpp/.c file in the calling
# folder (not its subfolders). A folder without sources yet becomes an interface library, so
# the tree builds while the folder is still empty. Includes are written from the repository
# root: #include "engine/base/LuStream.h".
function(lucent_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# lucent_tests(NAME DEPS...): one GoogleTest executable made of every .cpp in the calling folder.
# Tests run with the calling folder as their working directory and LUCENT_TEST_DATA pointing at
# its "data" subfolder for fixtures.
function(lucent_tests name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LUCENT_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LUCENT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# lucent_bench(NAME SOURCE DEPS...): one benchmark executable.
function(lucent_bench name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
endfunction()
