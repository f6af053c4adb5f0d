# Helper program of tst_kivoscalefactor: one start of the application object per screen scale.
add_executable(kivoscalefactorprobe ${CMAKE_CURRENT_LIST_DIR}/scalefactorprobe.cpp)
target_link_libraries(kivoscalefactorprobe PRIVATE riloclient)
target_precompile_headers(kivoscalefactorprobe REUSE_FROM rilo_test_pch)
target_link_libraries(kivoscalefactorprobe PRIVATE rilotestsupport)
add_dependencies(tst_kivoscalefactor kivoscalefactorprobe)
target_compile_definitions(tst_kivoscalefactor PRIVATE
  RILO_SCALE_FACTOR_PROBE="$<TARGET_FILE:kivoscalefactorprobe>")

# Stand-in for the upgrade installer: records the arguments it was started with.
add_executable(kivofakeinstaller ${CMAKE_CURRENT_LIST_DIR}/fakeinstaller.cpp)
foreach(t tst_kivoupgradechecker tst_kivodovanentryupgrade)
  add_dependencies(${t} kivofakeinstaller)
  target_compile_definitions(${t} PRIVATE RILO_FAKE_INSTALLER="$<TARGET_FILE:kivofakeinstaller>")
endforeach()
