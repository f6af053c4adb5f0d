# A settings configuration of made-up page entries beside the program's one; only one of them is
# registered at a time.
target_sources(tst_kivosettingscontroller PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data/tst_kivosettingscontroller_config.qrc)
