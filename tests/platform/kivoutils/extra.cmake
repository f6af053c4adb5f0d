# The web view loads its engine module from beside the widget library.
if(TARGET KivoWebEngine)
  add_dependencies(tst_kivowebview KivoWebEngine)
endif()
