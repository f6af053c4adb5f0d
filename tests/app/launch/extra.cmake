# tst_kivosingleinstance starts the client program itself, twice.
add_dependencies(tst_kivosingleinstance RiloVideoConference)
target_compile_definitions(tst_kivosingleinstance PRIVATE
  RILO_CLIENT_PROGRAM="$<TARGET_FILE:RiloVideoConference>")
