# The error reporter program, built from its own sources with the OS layer's test face so that
# its delays follow the test's RILO_TIME_SCALE; the test reads its package with QuaZip.
# QuaZip::QuaZip is found (globally) by the first folder that needs it.
add_executable(KivoErrorReportScaled
  ${PROJECT_SOURCE_DIR}/tools/errorreport/main.cpp
  ${PROJECT_SOURCE_DIR}/tools/errorreport/kivoerrorreportpackage.cpp
  ${PROJECT_SOURCE_DIR}/tools/errorreport/kivoerrorreportpackage.h
  ${CMAKE_CURRENT_LIST_DIR}/kivoscaledprogramstart.cpp)
target_include_directories(KivoErrorReportScaled PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tools/errorreport)
target_link_libraries(KivoErrorReportScaled PRIVATE oscompat oscompatTesting QuaZip::QuaZip Qt5::Widgets)
target_link_libraries(tst_kivoerrorreport PRIVATE QuaZip::QuaZip)
add_dependencies(tst_kivoerrorreport KivoErrorReportScaled)
target_compile_definitions(tst_kivoerrorreport PRIVATE
  RILO_ERROR_REPORT="$<TARGET_FILE:KivoErrorReportScaled>")

# The stored fuzz inputs are replayed through the fuzz targets' own entries: the client's, and
# the server's in a test of their own (their backend library serves, the client's does not).
target_link_libraries(tst_kivofuzzcorpus PRIVATE rilofuzzentries)
target_compile_definitions(tst_kivofuzzcorpus PRIVATE RILO_FUZZ_DIR="${PROJECT_SOURCE_DIR}/tools/fuzz")
target_link_libraries(tst_kivofuzzservercorpus PRIVATE rilofuzzserverentries)
target_compile_definitions(tst_kivofuzzservercorpus PRIVATE RILO_FUZZ_DIR="${PROJECT_SOURCE_DIR}/tools/fuzz")

# One short recording through the recorder program as built; the test reads the file back with
# FFmpeg's libraries.
target_link_libraries(tst_kivorecordprogram PRIVATE PkgConfig::RILO_FFMPEG)
add_dependencies(tst_kivorecordprogram KivoRecord)
target_compile_definitions(tst_kivorecordprogram PRIVATE RILO_RECORDER="$<TARGET_FILE:KivoRecord>")

# The recorder's reading of its socket and standard input, without the program.
target_link_libraries(tst_kivorecordprotocol PRIVATE kivorecordprotocol)

# The client's layers: the include check, the libraries' needs and an upward call that does not
# link.
add_dependencies(tst_kivoclientlayers riloapp)
target_compile_definitions(tst_kivoclientlayers PRIVATE
  RILO_PERL="${RILO_PERL}"
  RILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  RILO_CLIENT_LAYER_TABLE="${RILO_CLIENT_LAYER_TABLE}"
  RILO_CLIENT_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
  RILO_CXX="${CMAKE_CXX_COMPILER}")

# The join benchmark as built, stopped while it starts (it makes a network namespace and a Janus
# there).
add_dependencies(tst_kivobenchstop benchjoin)
target_compile_definitions(tst_kivobenchstop PRIVATE RILO_BENCHJOIN="$<TARGET_FILE:benchjoin>")
set_tests_properties(tst_kivobenchstop PROPERTIES LABELS net)
