# The room service test brings a features configuration that is not JSON; it takes the place
# of the program's own one only while the test has unregistered that.
target_sources(tst_kivoroomservice PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data/tst_kivoroomservice_features.qrc)
