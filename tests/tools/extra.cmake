# The error reporter program is run as built; the test reads its package with QuaZip.
# QuaZip::QuaZip is found (globally) by the first folder that needs it.
target_link_libraries(tst_kivoerrorreport PRIVATE QuaZip::QuaZip)
add_dependencies(tst_kivoerrorreport KivoErrorReport)
target_compile_definitions(tst_kivoerrorreport PRIVATE
  RILO_ERROR_REPORT="$<TARGET_FILE:KivoErrorReport>")

# The stored fuzz inputs are replayed through the fuzz targets' own entries.
target_link_libraries(tst_kivofuzzcorpus PRIVATE rilofuzzentries rilofuzzserverentries)
target_compile_definitions(tst_kivofuzzcorpus PRIVATE RILO_FUZZ_DIR="${PROJECT_SOURCE_DIR}/tools/fuzz")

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
