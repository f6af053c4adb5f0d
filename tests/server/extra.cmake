# The server's tests link its library and start the program itself.
target_link_libraries(tst_riloserver PRIVATE riloserver)
add_dependencies(tst_riloserver rilo-server)
target_compile_definitions(tst_riloserver PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
target_link_libraries(tst_rilobackendservice PRIVATE riloserver)
# The data-collection library's remote face against the real program.
add_dependencies(tst_kivoappdcremote rilo-server)
target_compile_definitions(tst_kivoappdcremote PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
set_tests_properties(tst_kivoappdcremote PROPERTIES LABELS net)
target_link_libraries(tst_rilostorepostgres PRIVATE riloserver)
add_dependencies(tst_rilostorepostgres rilo-server)
target_compile_definitions(tst_rilostorepostgres PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
# Two real clients and a real server: the clients are the program's objects in a driver of
# their own (one process each), steered over standard input.
add_executable(riloclientdriver ${CMAKE_CURRENT_LIST_DIR}/riloclientdriver.cpp)
target_link_libraries(riloclientdriver PRIVATE riloclient rilotestsupport)
add_dependencies(tst_kivotwoclientsroad rilo-server riloclientdriver)
target_compile_definitions(tst_kivotwoclientsroad PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>"
  RILO_CLIENT_DRIVER="$<TARGET_FILE:riloclientdriver>")
set_tests_properties(tst_kivotwoclientsroad PROPERTIES LABELS net)
# The media rooms against a real Janus that the test starts with the config scripts/janus-config writes.
target_link_libraries(tst_rilojanusrooms PRIVATE riloserver)
target_compile_definitions(tst_rilojanusrooms PRIVATE RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_rilojanusrooms PROPERTIES LABELS net)
