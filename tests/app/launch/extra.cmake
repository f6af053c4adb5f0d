# tst_kivosingleinstance starts the client program itself, twice.
add_dependencies(tst_kivosingleinstance RiloVideoConference)
target_compile_definitions(tst_kivosingleinstance PRIVATE
  RILO_CLIENT_PROGRAM="$<TARGET_FILE:RiloVideoConference>")

# tst_kivoowneronlyfiles starts the client program as a new user and looks at what it made.
add_dependencies(tst_kivoowneronlyfiles RiloVideoConference)
target_compile_definitions(tst_kivoowneronlyfiles PRIVATE
  RILO_CLIENT_PROGRAM="$<TARGET_FILE:RiloVideoConference>")
