# The server's tests link its library and start the program itself.
target_link_libraries(tst_riloserver PRIVATE riloserver)
add_dependencies(tst_riloserver rilo-server)
target_compile_definitions(tst_riloserver PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
target_link_libraries(tst_rilobackendservice PRIVATE riloserver)
target_link_libraries(tst_rilostorepostgres PRIVATE riloserver)
add_dependencies(tst_rilostorepostgres rilo-server)
target_compile_definitions(tst_rilostorepostgres PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
