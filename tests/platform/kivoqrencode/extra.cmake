# The test reads libqrencode's own module matrix to check the drawn image against it.
target_link_libraries(tst_kivoqrcodewriter PRIVATE qrencode)
