# The server's tests link its library and start the program itself.
target_link_libraries(tst_riloserver PRIVATE riloserver)
add_dependencies(tst_riloserver rilo-server)
target_compile_definitions(tst_riloserver PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
target_link_libraries(tst_rilobackendservice PRIVATE riloserver)
target_link_libraries(tst_rilopushrelay PRIVATE riloserver)
# The data-collection library's remote face against the real program, in an edition whose
# delays follow the test's RILO_TIME_SCALE (the program's sources with the OS layer's test face).
add_executable(rilo-server-scaled ${PROJECT_SOURCE_DIR}/server/main.cpp ${PROJECT_SOURCE_DIR}/tests/tools/kivoscaledprogramstart.cpp)
target_compile_definitions(rilo-server-scaled PRIVATE RILO_VERSION="${PROJECT_VERSION}")
target_link_libraries(rilo-server-scaled PRIVATE riloserver oscompatTesting)
add_dependencies(tst_kivoappdcremote rilo-server-scaled)
target_compile_definitions(tst_kivoappdcremote PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server-scaled>")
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
# The same road once more with the server's store in a PostgreSQL database the test starts.
if(TARGET tst_kivotwoclientsroad AND RILO_UNITY)
  get_target_property(road_type tst_kivotwoclientsroad TYPE)
endif()
if(road_type STREQUAL "OBJECT_LIBRARY")
  set(road_program ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/tst_kivotwoclientsroad)
else()
  set(road_program $<TARGET_FILE:tst_kivotwoclientsroad>)
endif()
add_test(NAME tst_kivotwoclientsroad_postgres COMMAND ${rilo_test_runner} ${road_program})
set_tests_properties(tst_kivotwoclientsroad_postgres PROPERTIES LABELS net ENVIRONMENT RILO_NET_STORE=postgresql)
# The meetings of several client processes, a server and Janus take minutes on two loaded cores.
rilo_test_timeout(900 tst_kivotwoclientsroad tst_kivotwoclientsroad_postgres tst_kivomediaroad tst_rilobackendservice
  tst_rilodocumentlimits)
target_link_libraries(tst_rilodocumentservice PRIVATE riloserver)
# The room service with real sockets on loopback.
target_link_libraries(tst_riloroomservice PRIVATE riloserver)
set_tests_properties(tst_riloroomservice PROPERTIES LABELS net)
# The media rooms against a real Janus that the test starts with the config scripts/janus-config writes.
target_link_libraries(tst_rilojanusrooms PRIVATE riloserver)
target_compile_definitions(tst_rilojanusrooms PRIVATE RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_rilojanusrooms PROPERTIES LABELS net)
# The limits on what one client may hold, with real sockets on loopback.
target_link_libraries(tst_riloserverlimits PRIVATE riloserver)
set_tests_properties(tst_riloserverlimits PROPERTIES LABELS net)
# A bad client against the program while two members hold a meeting.
target_link_libraries(tst_rilobadclient PRIVATE riloserver)
add_dependencies(tst_rilobadclient rilo-server)
target_compile_definitions(tst_rilobadclient PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
set_tests_properties(tst_rilobadclient PROPERTIES LABELS net)
# Running meetings kept in the store and taken up again, and the keep-alive, on loopback.
target_link_libraries(tst_riloroomstore PRIVATE riloserver)
set_tests_properties(tst_riloroomstore PROPERTIES LABELS net)
# Two clients seeing and hearing each other through rilo-server and Janus, in a private network
# namespace the test makes.
add_dependencies(tst_kivomediaroad rilo-server riloclientdriver)
# It plays a member's client of its own on a Janus session as well.
target_sources(tst_kivomediaroad PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/kivoroomengine/media/kivotestjanusclient.cpp)
target_link_libraries(tst_kivomediaroad PRIVATE KivoRoomMedia riloserver)
target_compile_definitions(tst_kivomediaroad PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>"
  RILO_CLIENT_DRIVER="$<TARGET_FILE:riloclientdriver>" RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_kivomediaroad PROPERTIES LABELS net)
# The program under load: killed while changes pour in, and sign-ins in bursts.
target_link_libraries(tst_riloserverload PRIVATE riloserver)
add_dependencies(tst_riloserverload rilo-server)
target_compile_definitions(tst_riloserverload PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
set_tests_properties(tst_riloserverload PROPERTIES LABELS net)
# What strangers may try against the program: guessing, back-off, demo data.
target_link_libraries(tst_riloserverabuse PRIVATE riloserver)
add_dependencies(tst_riloserverabuse rilo-server rilo-server-scaled)
target_compile_definitions(tst_riloserverabuse PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>"
  RILO_SCALED_SERVER_PROGRAM="$<TARGET_FILE:rilo-server-scaled>")
set_tests_properties(tst_riloserverabuse PROPERTIES LABELS net)
# What one member's documents may take: the limits with real sockets on loopback, a stand-in
# converter that works while the test holds a lock (the limited-process runner's misbehaving
# program), and a large picture made with zlib.
target_link_libraries(tst_rilodocumentlimits PRIVATE riloserver z)
add_dependencies(tst_rilodocumentlimits rilo_test_budgeted)
target_compile_definitions(tst_rilodocumentlimits PRIVATE RILO_TEST_BUDGETED="$<TARGET_FILE:rilo_test_budgeted>")
set_tests_properties(tst_rilodocumentlimits PROPERTIES LABELS net)
# The serve scripts, run as a user runs them (with the build's rilo-server and the system's
# Janus) in a private network namespace the test makes.
add_dependencies(tst_riloservescripts rilo-server)
target_compile_definitions(tst_riloservescripts PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>"
  RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_riloservescripts PROPERTIES LABELS net)
# Frames that repeat keys, read by the server's front in the test's own process.
target_link_libraries(tst_riloserverrepeatedkeys PRIVATE riloserver)
# The backend core for connections without a socket, in the test's own process.
target_link_libraries(tst_rilobackendoutlet PRIVATE riloserver)
# The sanitizer build runs the networked roads whole with both clients and the server sanitized as
# well (leaving and ending with live media, Janus's and the server's restarts): several times
# slower there, they get the time they need.
if(RILO_SANITIZE)
  set_tests_properties(tst_kivomediaroad tst_kivotwoclientsroad PROPERTIES TIMEOUT 3600)
endif()
# Several servers on one PostgreSQL store, with Janus and two real clients, in a private network
# namespace the test makes.
add_dependencies(tst_riloclusterrooms rilo-server riloclientdriver)
target_compile_definitions(tst_riloclusterrooms PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>"
  RILO_CLIENT_DRIVER="$<TARGET_FILE:riloclientdriver>" RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_riloclusterrooms PROPERTIES LABELS net)
# Several servers on one PostgreSQL store and one server on several Janus instances, in a
# private network namespace the test makes.
target_link_libraries(tst_riloservercluster PRIVATE riloserver)
add_dependencies(tst_riloservercluster rilo-server)
target_compile_definitions(tst_riloservercluster PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>"
  RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_riloservercluster PROPERTIES LABELS net)
# The embedded room and the server's room service deciding the same intents alike, on loopback.
target_link_libraries(tst_riloroomfaces PRIVATE riloserver)
# 96 cases, each through a fresh engine and five fresh connections: about three minutes on a busy
# machine, so more than the default five minutes are given where cores are few.
set_tests_properties(tst_riloroomfaces PROPERTIES LABELS net)
rilo_test_timeout(900 tst_riloroomfaces)
# The operator's commands on a store and the mail program, against the program itself.
add_dependencies(tst_riloadmin rilo-server)
target_compile_definitions(tst_riloadmin PRIVATE RILO_SERVER_PROGRAM="$<TARGET_FILE:rilo-server>")
set_tests_properties(tst_riloadmin PROPERTIES LABELS net)
# The room engine's embedded face and its face through an in-process rilo-server, side by side.
target_link_libraries(tst_kivoroomtwofaces PRIVATE riloserver)
set_tests_properties(tst_kivoroomtwofaces PROPERTIES LABELS net)
target_link_libraries(tst_riloeventdispatcher PRIVATE riloserver)
target_link_libraries(tst_rilosocketwriters PRIVATE riloserver)
# The media rooms' time-outs and retries on the test face's clock, at the fuzz targets' stand-in
# Janus inside the process (no socket).
target_link_libraries(tst_rilojanusroomsclock PRIVATE riloserverTesting rilofuzzserverentries)
target_link_libraries(tst_rilostorefailure PRIVATE riloserver)
