# The media face against a real Janus in a private network namespace the test makes; the media
# room and the members' tokens come from rilo-server's media rooms. The test links the media
# library, which the programs load.
target_link_libraries(tst_kivojanusmedia PRIVATE KivoRoomMedia riloserver)
# A client of the test's own on a Janus session (also the media road's).
target_sources(tst_kivojanusmedia PRIVATE ${CMAKE_CURRENT_LIST_DIR}/kivotestjanusclient.cpp)
target_compile_definitions(tst_kivojanusmedia PRIVATE RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_kivojanusmedia PROPERTIES LABELS net)
# Two of the media library's peer connections meeting on 127.0.0.1; the sound's elements are
# also built and watched by the test itself.
pkg_check_modules(RILO_TEST_GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0)
target_link_libraries(tst_kivowebrtcpeer PRIVATE KivoRoomMedia PkgConfig::RILO_TEST_GSTREAMER)
# The pool of received pictures' pixels, in the media library.
target_link_libraries(tst_kivopicturepool PRIVATE KivoRoomMedia)
