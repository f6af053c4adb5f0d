# Benchmark of the frame path of the room engine (run by hand; prints the cost per frame).
add_executable(bench_kivoframedelivery ${CMAKE_CURRENT_LIST_DIR}/bench_kivoframedelivery.cpp)
target_link_libraries(bench_kivoframedelivery PRIVATE rilotestsupport)
