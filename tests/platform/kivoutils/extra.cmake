# The web view loads its engine module from beside the widget library.
if(TARGET KivoWebEngine)
  add_dependencies(tst_kivowebview KivoWebEngine)
endif()
# The skin's test reads the SVG files itself.
target_link_libraries(tst_kivoskin PRIVATE Qt5::Svg)
