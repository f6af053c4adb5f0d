# The installation test installs this build folder into a folder of its own: everything that is
# installed is built first.
get_property(installed_targets GLOBAL PROPERTY RILO_INSTALLED_TARGETS)
add_dependencies(tst_riloinstall ${installed_targets})
target_compile_definitions(tst_riloinstall PRIVATE
  RILO_BUILD_DIR="${CMAKE_BINARY_DIR}" RILO_CMAKE_COMMAND="${CMAKE_COMMAND}" RILO_VERSION="${PROJECT_VERSION}")
# Its client and server talk over loopback.
set_tests_properties(tst_riloinstall PROPERTIES LABELS net)
# The packages test builds the Debian packages from this build folder with CPack and reads them.
add_dependencies(tst_rilopackages ${installed_targets})
target_compile_definitions(tst_rilopackages PRIVATE
  RILO_BUILD_DIR="${CMAKE_BINARY_DIR}" RILO_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}" RILO_VERSION="${PROJECT_VERSION}")
# CPack's run alone may take several minutes on a loaded machine (the test waits 540 s for it).
rilo_test_timeout(600 tst_rilopackages)
