# Every gtest case of a test program as a ctest test of its own, so ctest runs the cases side by
# side and a failure names its case.
include(GoogleTest)

# What single cases need beyond their program's bound; ctest reads it once the cases are listed.
set(VEXLORA_CASE_PROPERTIES ${PROJECT_SOURCE_DIR}/tests/case_properties.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VEXLORA_CASE_PROPERTIES})

# The cases of `target` as <folder>.<Suite>.<Case>, each bounded by `timeout` seconds, labelled
# with the folder (and `window` for the programs that open the window offscreen).
function(vexlora_discover_cases target folder support timeout)
  set(scale 1)
  if(VEXLORA_SANITIZE)
    set(scale 4)  # the sanitizers slow every program several times
  endif()
  math(EXPR timeout "${timeout} * ${scale}")
  gtest_discover_tests(${target}
    TEST_PREFIX "${folder}."
    # A suite named *Child is the body a case runs in a child process of its own program
    # (started with --gtest_filter): part of that case, not a case itself.
    TEST_FILTER "-*Child.*"
    # Listed when ctest starts, not after the link: the listing then runs with the environment
    # the cases run with (the sanitizers' options included), and a slow start under the
    # sanitizers cannot fail the build.
    # Named by index (or the name a case table gives), not by a dump of the parameter's bytes.
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${timeout})
  set(labels ${folder})
  if(support STREQUAL "ui")
    list(APPEND labels window)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_case_properties.cmake)
  file(WRITE ${script}
       "include([==[${VEXLORA_CASE_PROPERTIES}]==])\n"
       "vexlora_set_case_properties(\"\${${target}_TESTS}\" \"${labels}\" ${scale})\n")
  # After the listing that gtest_discover_tests added just above.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
