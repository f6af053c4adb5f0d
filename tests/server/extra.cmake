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
