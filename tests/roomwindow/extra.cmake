# Stand-in for the recorder program: speaks its protocol and notes what it receives.
add_executable(kivofakerecorder ${CMAKE_CURRENT_LIST_DIR}/fakerecorder.cpp)
target_link_libraries(kivofakerecorder PRIVATE Qt5::Core Qt5::Network)
add_dependencies(tst_kivorecordcontroller kivofakerecorder)
target_compile_definitions(tst_kivorecordcontroller PRIVATE RILO_FAKE_RECORDER="$<TARGET_FILE:kivofakerecorder>")
