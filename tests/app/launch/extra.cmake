# tst_kivosingleinstance starts the client program itself, twice.
add_dependencies(tst_kivosingleinstance RiloVideoConference)
target_compile_definitions(tst_kivosingleinstance PRIVATE
  RILO_CLIENT_PROGRAM="$<TARGET_FILE:RiloVideoConference>")

# tst_kivoowneronlyfiles starts the client program as a new user and looks at what it made.
add_dependencies(tst_kivoowneronlyfiles RiloVideoConference)
target_compile_definitions(tst_kivoowneronlyfiles PRIVATE
  RILO_CLIENT_PROGRAM="$<TARGET_FILE:RiloVideoConference>")

# tst_kivolanguagerestart preloads a helper into the client program that switches the language
# as the user does, and follows the processes that come back.
add_library(kivorestarthook SHARED ${CMAKE_CURRENT_LIST_DIR}/restarthook.cpp)
target_link_libraries(kivorestarthook PRIVATE rilosettings)
add_dependencies(tst_kivolanguagerestart RiloVideoConference kivorestarthook)
target_compile_definitions(tst_kivolanguagerestart PRIVATE
  RILO_CLIENT_PROGRAM="$<TARGET_FILE:RiloVideoConference>"
  RILO_RESTART_HOOK="$<TARGET_FILE:kivorestarthook>")
