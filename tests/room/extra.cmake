# Configuration resources of made-up room controller skins (an object, an array of three, a
# broken document and a bare number).
target_sources(tst_kivoroomcontroller PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data/tst_kivoroomcontroller_config.qrc)
