add_executable(rilo_test_stubborn ${CMAKE_CURRENT_LIST_DIR}/stubborn.cpp)
add_dependencies(tst_kivoprocess rilo_test_stubborn)
target_compile_definitions(tst_kivoprocess PRIVATE
  RILO_TEST_STUBBORN="$<TARGET_FILE:rilo_test_stubborn>")
