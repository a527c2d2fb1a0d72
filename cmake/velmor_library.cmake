# velmor_library(name DEPS a b ...): a static library of every .cpp in the
# calling folder, with the project root on its include path, so headers are
# named by folder ("calendar/day_number.h").
function(velmor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

include(GoogleTest)

# velmor_test(name DEPS ... LABELS ...): one GoogleTest binary of every .cpp
# in the calling tests folder; each of its cases is a ctest of its own, so
# that ctest -j spreads them and a failure or crash names one case. The
# cases are listed when ctest runs, not at build time: a sanitizer build
# lists slowly, and a build never fails for it.
function(velmor_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()  # a folder whose tests are still to be written
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELMOR_BUILD_DIR="${PROJECT_BINARY_DIR}"
    VELMOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(properties "")
  if(ARG_LABELS)
    set(properties PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${properties})
endfunction()
