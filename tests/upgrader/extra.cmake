# The installer's tests link riloupgrader and never the client's libraries (the two widget
# libraries never share a program). Same run-test.sh start as every test.
set(upgrader_test_support
  ${PROJECT_SOURCE_DIR}/tests/support/kivologcapture.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/kivofuzzcorpus.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/kivotextfit.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/kivocolourcontrast.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/kivopaintedtexts.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/kivorecordingpaintdevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kivoupgradetestsupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kivoupgradefaultyfilesystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kivoupgradefaultyfilesystem.h
  ${CMAKE_CURRENT_LIST_DIR}/kivoupgradehttpserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kivoupgradehttpserver.h)

# Compiled once for all of them.
add_library(riloupgradetestsupport STATIC ${upgrader_test_support})
target_link_libraries(riloupgradetestsupport PUBLIC riloupgrader KivoUpgradeUtilsTesting KivoAppDCTesting
  QuaZip::QuaZip Qt5::Test)

file(GLOB upgrader_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
list(SORT upgrader_tests)
foreach(src IN LISTS upgrader_tests)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE riloupgradetestsupport)
  # The start-up test runs the real program.
  if(TARGET RiloVideoConferenceUpgrade)
    add_dependencies(${name} RiloVideoConferenceUpgrade)
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/run-test.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${rilo_test_timeout})
endforeach()

# The upgrade road runs the client program too.
if(TARGET RiloVideoConference)
  add_dependencies(tst_kivoupgraderoad RiloVideoConference)
endif()

# The installer's stored fuzz inputs are replayed through its fuzz target's own entry.
target_link_libraries(tst_kivofuzzinstallercorpus PRIVATE rilofuzzinstallerentries)
target_compile_definitions(tst_kivofuzzinstallercorpus PRIVATE RILO_FUZZ_DIR="${PROJECT_SOURCE_DIR}/tools/fuzz")
