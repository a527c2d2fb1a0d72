# cmake -DBUILD_DIR=... -DPREFIX=... -DTEST_CAL=... -DTEST_SYNC=... -P this
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(status)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(program bin/velmor-cal libexec/velmor/velmor-cal-sync libexec/velmor/velmor-cal-files)
  if(NOT EXISTS ${PREFIX}/${program})
    message(FATAL_ERROR "cmake --install put no ${program}")
  endif()
endforeach()

# Both test programs run the installed velmor-cal that VELMOR_TEST_CAL names.
set(ENV{VELMOR_TEST_CAL} ${PREFIX}/bin/velmor-cal)
set(failed "")
execute_process(COMMAND ${TEST_CAL} RESULT_VARIABLE status)
if(status)
  list(APPEND failed test_cal)
endif()
execute_process(COMMAND ${TEST_SYNC}
                        "--gtest_filter=SyncSetup.*:Radicale/SyncLogin.*:Servers/SyncE2E.FirstSync*:Servers/SyncE2E.ADryRun*"
                RESULT_VARIABLE status)
if(status)
  list(APPEND failed test_sync_e2e)
endif()
file(REMOVE_RECURSE ${PREFIX})
if(failed)
  message(FATAL_ERROR "against the installed velmor-cal: ${failed} failed")
endif()
