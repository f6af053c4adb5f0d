# Configuration resources of made-up account controller skins (an object, an array of three,
# a broken document and a bare string).
target_sources(tst_kivoaccountcontroller PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data/tst_kivoaccountcontroller_config.qrc)
