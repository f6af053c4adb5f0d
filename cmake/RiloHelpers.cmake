# Helpers shared by the platform layers, the client library and the tests.

# Collects the sources (*.cpp, *.h, *.qrc) of a folder; new files are picked up at the next build.
function(rilo_collect_sources out_var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.qrc)
    list(APPEND result ${files})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# Declares the shared library of one platform layer from the sources of its folder.
#   rilo_add_platform_library(NAME KivoUtils LIBS Qt5::Widgets ...)
function(rilo_add_platform_library)
  cmake_parse_arguments(ARG "" "NAME" "LIBS;SOURCES" ${ARGN})
  rilo_collect_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${ARG_NAME} SHARED ${srcs} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC Qt5::Core ${ARG_LIBS})
  # Batched once the folder's CMakeLists.txt is done with the target (it may still move files
  # out of it, as rilo_split_test_face does).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL rilo_unity [[${ARG_NAME}]])")
  set_property(GLOBAL APPEND PROPERTY RILO_PLATFORM_LIBS ${ARG_NAME})
endfunction()

# Declares a module: a shared object of one folder's sources that a library loads by path the
# first time it is needed (never linked, so that programs start without what it links).
#   rilo_add_module(NAME KivoAesCipher LIBS Qt5::Core OpenSSL::Crypto)
function(rilo_add_module)
  cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
  rilo_collect_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${ARG_NAME} MODULE ${srcs})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC OFF)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  # A module whose own calls all go through the libraries it links still names the C library it
  # runs on, which --as-needed would leave out.
  target_link_options(${ARG_NAME} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
endfunction()
