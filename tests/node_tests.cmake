# Browser and end-to-end tests, run by Node's test runner.
find_program(NODE_EXECUTABLE node)
if(NOT NODE_EXECUTABLE)
  return()
endif()

file(GLOB launcher_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/launcher/*.test.mjs)
foreach(test_file IN LISTS launcher_tests)
  get_filename_component(name ${test_file} NAME_WE)
  add_test(NAME launcher_${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/loopback_only.sh ${NODE_EXECUTABLE} --test ${test_file}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(launcher_${name} PROPERTIES LABELS launcher
    ENVIRONMENT "CORVELA_LAUNCHER_PAGE=${PROJECT_BINARY_DIR}/dist/index.html;CORVELA_CLOUD_HOST=${CORVELA_CLOUD_HOST}")
endforeach()

if(TARGET corvela-up-plus-desktop)
  # The end-to-end tests that wait out a real time-out (the probe's whole budget) are labelled slow too.
  set(slow_e2e_tests server_check)
  file(GLOB e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*.test.mjs)
  foreach(test_file IN LISTS e2e_tests)
    get_filename_component(name ${test_file} NAME_WE)
    add_test(NAME e2e_${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/loopback_only.sh ${NODE_EXECUTABLE} --test ${test_file}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set(labels e2e)
    if(name IN_LIST slow_e2e_tests)
      list(APPEND labels slow)
    endif()
    set_tests_properties(e2e_${name} PROPERTIES LABELS "${labels}" TIMEOUT 300
      ENVIRONMENT "CORVELA_APP=$<TARGET_FILE:corvela-up-plus-desktop>;CORVELA_BUILD_DIR=${PROJECT_BINARY_DIR};CORVELA_CLOUD_HOST=${CORVELA_CLOUD_HOST};CORVELA_CMAKE=${CMAKE_COMMAND};CORVELA_CPACK=${CMAKE_CPACK_COMMAND}")
  endforeach()
endif()
