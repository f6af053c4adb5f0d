# Precompiled headers for the unity batches: the standard and Qt headers that most batches
# include anyway (cmake/rilo-pch.h for the libraries, cmake/rilo-pch-tests.h for the tests) are
# parsed once per build instead of once per batch.
#
# Each header is precompiled once, by a target of its own that links only what the header needs
# (rilopch_lib: Qt Widgets; rilopch_tests: also Qt Network and Qt Test), and the batches of every
# library and test executable include it from there. GCC takes a precompiled header only when
# the options match and every macro defined for it is defined the same way for the batch; a
# batch that does not fit (a warning "-Winvalid-pch" says so) parses the header text instead,
# which is slower but builds the same. Spare batches, generated files and files compiled on their
# own do not use it: loading it costs about as much as an empty file compiles.
#
# On with -DRILO_PCH=ON (off by default). A build without them shows a file that misses an
# include the header happens to provide. Needs the unity batches and GCC.
#
#   rilo_pch_use(<target> <lib|tests> <batch files...>)

function(_rilo_pch_donor kind header)
  set(donor rilopch_${kind})
  add_library(${donor} OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(${donor} PRIVATE ${ARGN})
  target_precompile_headers(${donor} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${header})
  set_property(GLOBAL PROPERTY RILO_PCH_${kind}
    ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${donor}.dir/cmake_pch.hxx)
endfunction()

if(RILO_PCH)
  _rilo_pch_donor(lib rilo-pch.h Qt5::Widgets)
  _rilo_pch_donor(tests rilo-pch-tests.h Qt5::Widgets Qt5::Network Qt5::Test)
endif()

function(rilo_pch_use target kind)
  if(NOT RILO_PCH)
    return()
  endif()
  get_property(header GLOBAL PROPERTY RILO_PCH_${kind})
  if(NOT header)
    message(FATAL_ERROR "rilo_pch_use: no precompiled header '${kind}'")
  endif()
  set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY
    COMPILE_OPTIONS -Winvalid-pch -include ${header})
  set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY
    OBJECT_DEPENDS ${header}.gch)
endfunction()
