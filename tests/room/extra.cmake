# Configuration resources of made-up room controller skins (an object, an array of three, a
# broken document and a bare number).
target_sources(tst_kivoroomcontroller PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data/tst_kivoroomcontroller_config.qrc)
# The room-join window test brings a configuration of its own beside the program's one; only
# one of them is registered at a time.
target_sources(tst_kivologinwindow PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data/tst_kivologinwindow_config.qrc)
