# Helper program of tst_kivoscalefactor: one start of the application object per screen scale.
add_executable(kivoscalefactorprobe ${CMAKE_CURRENT_LIST_DIR}/scalefactorprobe.cpp)
target_link_libraries(kivoscalefactorprobe PRIVATE riloclient)
target_link_libraries(kivoscalefactorprobe PRIVATE rilotestsupport)
add_dependencies(tst_kivoscalefactor kivoscalefactorprobe)
target_compile_definitions(tst_kivoscalefactor PRIVATE
  RILO_SCALE_FACTOR_PROBE="$<TARGET_FILE:kivoscalefactorprobe>")

# Stand-in for the upgrade installer: records the arguments it was started with.
add_executable(kivofakeinstaller ${CMAKE_CURRENT_LIST_DIR}/fakeinstaller.cpp)
foreach(t tst_kivoupgradechecker tst_kivodovanentryupgrade)
  add_dependencies(${t} kivofakeinstaller)
  target_compile_definitions(${t} PRIVATE RILO_FAKE_INSTALLER="$<TARGET_FILE:kivofakeinstaller>")
endforeach()

# Crash hand-over: the client crashing in a folder of its own, beside a reporter that records
# its arguments under the reporter's program name.
add_executable(kivocrashprobe ${CMAKE_CURRENT_LIST_DIR}/crashprobe.cpp)
target_link_libraries(kivocrashprobe PRIVATE riloclient rilotestsupport)
add_executable(kivofakeerrorreport ${PROJECT_SOURCE_DIR}/tests/platform/oscompat/fakereporter.cpp)
set_target_properties(kivocrashprobe kivofakeerrorreport PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/crashprobe)
set_target_properties(kivofakeerrorreport PROPERTIES OUTPUT_NAME KivoErrorReport)
add_dependencies(tst_kivodovanentrycrash kivocrashprobe kivofakeerrorreport)
target_compile_definitions(tst_kivodovanentrycrash PRIVATE
  RILO_CRASH_PROBE="$<TARGET_FILE:kivocrashprobe>"
  RILO_DEPLOYMENT_INI="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/rilo-deployment.ini")

# The interface-language start-up on a Chinese system, and once more with a link asking for
# Chinese on an English system.
set_tests_properties(tst_kivodovanentrylanguage PROPERTIES ENVIRONMENT "LC_ALL=zh_CN.UTF-8;LANG=zh_CN.UTF-8")
rilo_add_test(tst_kivodovanentrylanguagezh ${CMAKE_CURRENT_LIST_DIR}/tst_kivodovanentrylanguage.cpp)
target_compile_definitions(tst_kivodovanentrylanguagezh PRIVATE RILO_LAUNCH_LANGUAGE_ZH)
set_tests_properties(tst_kivodovanentrylanguagezh PROPERTIES ENVIRONMENT "LC_ALL=en_US.UTF-8;LANG=en_US.UTF-8")

# The sharing road converts slides with LibreOffice, whose first start in a fresh profile takes
# minutes on a crowded machine.
rilo_test_timeout(1200 tst_kivosharingroad)

# The clipped-text check reads the list of texts known not to fit yet.
target_compile_definitions(tst_kivotextfit PRIVATE
  RILO_TEXTFIT_KNOWN="${CMAKE_CURRENT_LIST_DIR}/data/textfit-known.txt")

# The same check on a screen scaled by 1.5 (a 144 dpi desktop): letters are measured at the
# screen's resolution, and texts that just fit at 96 dpi may not.
rilo_add_test(tst_kivotextfitscaled ${CMAKE_CURRENT_LIST_DIR}/tst_kivotextfit.cpp)
target_compile_definitions(tst_kivotextfitscaled PRIVATE
  RILO_TEXTFIT_KNOWN="${CMAKE_CURRENT_LIST_DIR}/data/textfit-known.txt")
set_tests_properties(tst_kivotextfitscaled PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=1.5;RILO_TEST_QUICK_STACKS=1")
set_tests_properties(tst_kivotextfit PROPERTIES ENVIRONMENT "RILO_TEST_QUICK_STACKS=1")
