# Benchmark of the frame path of the room engine (run by hand; prints the cost per frame).
add_executable(bench_kivoframedelivery ${CMAKE_CURRENT_LIST_DIR}/bench_kivoframedelivery.cpp)
target_link_libraries(bench_kivoframedelivery PRIVATE rilotestsupport)
# The media face against a real Janus in a private network namespace the test makes; the media
# room and the members' tokens come from rilo-server's media rooms.
target_link_libraries(tst_kivojanusmedia PRIVATE riloserver)
target_compile_definitions(tst_kivojanusmedia PRIVATE RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_kivojanusmedia PROPERTIES LABELS net)
