# Hostile PDFs are made by the test with zlib; a converter that never ends is the limited-process
# runner's misbehaving program.
target_link_libraries(tst_kivodocs PRIVATE z)
add_dependencies(tst_kivodocs rilo_test_budgeted)
target_compile_definitions(tst_kivodocs PRIVATE RILO_TEST_BUDGETED="$<TARGET_FILE:rilo_test_budgeted>")
# LibreOffice's first start in a fresh profile takes seconds (minutes on a crowded machine), and
# the test converts five files.
rilo_test_timeout(1200 tst_kivodocs)
