# One static library per source folder, built from every .cpp in it.
# mm_module(NAME DIR [DEPS ...])
function(mm_module name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One GoogleTest executable per test folder, from every .cpp in it.
# mm_test(NAME DIR [DEPS ...])
function(mm_test name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    MM_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MM_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(MM_SANITIZE)
    # The instrumented build optimises the code under test (-O1 keeps the
    # suite quick) but not the test sources themselves: instrumenting them
    # with optimisation was a fifth of the sanitizer build's compile time,
    # and the suite runs no slower for it.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
