add_executable(rilo_test_stubborn ${CMAKE_CURRENT_LIST_DIR}/stubborn.cpp)
add_dependencies(tst_kivoprocess rilo_test_stubborn)
target_compile_definitions(tst_kivoprocess PRIVATE
  RILO_TEST_STUBBORN="$<TARGET_FILE:rilo_test_stubborn>")

# Crash handler: a program that crashes with the handler installed, and a reporter that records
# its arguments.
add_executable(rilo_test_crashprobe ${CMAKE_CURRENT_LIST_DIR}/crashprobe.cpp)
target_link_libraries(rilo_test_crashprobe PRIVATE oscompat Qt5::Core)
add_executable(rilo_test_fakereporter ${CMAKE_CURRENT_LIST_DIR}/fakereporter.cpp)
add_dependencies(tst_kivocrashhandler rilo_test_crashprobe rilo_test_fakereporter)
target_compile_definitions(tst_kivocrashhandler PRIVATE
  RILO_TEST_CRASHPROBE="$<TARGET_FILE:rilo_test_crashprobe>"
  RILO_TEST_FAKEREPORTER="$<TARGET_FILE:rilo_test_fakereporter>")

# The limited-process runner: a program that misbehaves as told (also the document library's
# stand-in converter that never ends).
add_executable(rilo_test_budgeted ${CMAKE_CURRENT_LIST_DIR}/budgeted.cpp)
add_dependencies(tst_kivolimitedprocess rilo_test_budgeted)
target_compile_definitions(tst_kivolimitedprocess PRIVATE
  RILO_TEST_BUDGETED="$<TARGET_FILE:rilo_test_budgeted>")

# Deployment settings: a program that reads them before and after its application object exists.
add_executable(rilo_test_deploymentprobe ${CMAKE_CURRENT_LIST_DIR}/deploymentprobe.cpp)
target_link_libraries(rilo_test_deploymentprobe PRIVATE oscompat Qt5::Core)
add_dependencies(tst_kivodeployment rilo_test_deploymentprobe)
target_compile_definitions(tst_kivodeployment PRIVATE
  RILO_TEST_DEPLOYMENTPROBE="$<TARGET_FILE:rilo_test_deploymentprobe>")

# The JSON reader's test looks through the sources for readings of JSON text past the reader.
target_compile_definitions(tst_kivojsonreader PRIVATE RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The program's own files: a program that says where it finds them, copied by the test into
# build-folder and installed layouts.
add_executable(rilo_test_programfilesprobe ${CMAKE_CURRENT_LIST_DIR}/programfilesprobe.cpp)
target_link_libraries(rilo_test_programfilesprobe PRIVATE oscompat Qt5::Core)
add_dependencies(tst_kivoprogramfiles rilo_test_programfilesprobe)
target_compile_definitions(tst_kivoprogramfiles PRIVATE
  RILO_TEST_PROGRAMFILESPROBE="$<TARGET_FILE:rilo_test_programfilesprobe>"
  RILO_TEST_OSCOMPAT="$<TARGET_FILE:oscompat>")
