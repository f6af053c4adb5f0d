# The client in layers, lowest first; each layer is a shared library that links only the layers
# it builds on (those below it), so a call into any other layer does not link (-Wl,--no-undefined),
# and an include of another layer's header stops the build before anything is compiled
# (cmake/rilo-layers.pl check):
#
#   constants  riloconstants  header constants, UI texts, cache, protocol parser, controller support
#   services   riloservices   core service locator, services, value records, upgrade check, the
#                             room login handler
#   settings   rilosettings   the settings store, model, controller and window, the video source
#                             models of its preview, the video repaint timer
#   meeting    rilomeeting    room, room window, video, chat, sharing, screen sharing, courseware,
#                             cloud disk
#   home       rilohome       home, sign-in, scheduling, personal centre
#   program    riloapp        the application object; RiloVideoConference is main() around it
#
# The meeting and home layers both build on the settings layer and not on each other: the
# program links the home layer (what the first window needs) and loads the meeting layer after
# the first window is shown (program/kivomeetinglayerloader).
#
# A layer library exports only what the other libraries, programs and tests can name: the
# classes, functions and variables of its headers that files outside it include (and of the
# headers those include). cmake/rilo-exports.pl writes that list as a linker version script at
# build time; everything else stays inside the library.
#
# Where a lower layer owns or creates a part of a higher one (the services own the account and
# room controller managers and the settings controller) or calls it, it does so through an
# abstract interface it declares (services/ikivo*.h, settings/ikivosettings*.h), which
# the higher layer implements and registers when its library is loaded (the program sets its
# own on the objects it drives).
option(RILO_CLIENT_EXPORT_ALL "Export every symbol of the client libraries" OFF)
set(RILO_CLIENT_LAYERS constants services settings meeting home program)
# The layers each layer builds on directly (those they build on in turn come with them).
set(RILO_CLIENT_LAYER_ON_services constants)
set(RILO_CLIENT_LAYER_ON_settings services)
set(RILO_CLIENT_LAYER_ON_meeting settings)
set(RILO_CLIENT_LAYER_ON_home settings)
set(RILO_CLIENT_LAYER_ON_program home)
set(RILO_CLIENT_LAYER_LIBRARY_constants riloconstants)
set(RILO_CLIENT_LAYER_LIBRARY_services riloservices)
set(RILO_CLIENT_LAYER_LIBRARY_settings rilosettings)
set(RILO_CLIENT_LAYER_LIBRARY_meeting rilomeeting)
set(RILO_CLIENT_LAYER_LIBRARY_home rilohome)
set(RILO_CLIENT_LAYER_LIBRARY_program riloapp)
set(RILO_CLIENT_LAYER_DIRS_constants app)
set(RILO_CLIENT_LAYER_DIRS_services services)
set(RILO_CLIENT_LAYER_DIRS_settings settings)
set(RILO_CLIENT_LAYER_DIRS_meeting room roomwindow video chat sharing screenshare courseware clouddisk)
set(RILO_CLIENT_LAYER_DIRS_home home signin scheduling personalcenter)
set(RILO_CLIENT_LAYER_DIRS_program program)
# Files that stay in the folder of their subsystem but belong to another layer than the folder's
# (path without extension: the header and the source go together); none now: each file sits in a
# folder of its layer (or a sub-folder of one), so a folder shows its layer.
set(RILO_CLIENT_LAYER_FILES_services)
set(RILO_CLIENT_LAYER_FILES_settings)
set(RILO_CLIENT_LAYER_FILES_program)
# The functions a layer's library exports by name for the program that loads it.
set(RILO_CLIENT_LAYER_ENTRIES_meeting kivoMeetingLayerRegister)

# The layer table the include check reads, and every client file sorted into its layer.
set(layer_table "")
set(layer_index 0)
set(all_client_sources)
foreach(layer IN LISTS RILO_CLIENT_LAYERS)
  string(APPEND layer_table "layer\t${layer_index}\t${layer}\n")
  math(EXPR layer_index "${layer_index} + 1")
  # Every layer it builds on, directly or through another.
  set(RILO_CLIENT_LAYER_BELOW_${layer})
  foreach(on IN LISTS RILO_CLIENT_LAYER_ON_${layer})
    list(APPEND RILO_CLIENT_LAYER_BELOW_${layer} ${RILO_CLIENT_LAYER_BELOW_${on}} ${on})
  endforeach()
  list(REMOVE_DUPLICATES RILO_CLIENT_LAYER_BELOW_${layer})
  foreach(below IN LISTS RILO_CLIENT_LAYER_BELOW_${layer})
    string(APPEND layer_table "below\t${layer}\t${below}\n")
  endforeach()
  foreach(entry IN LISTS RILO_CLIENT_LAYER_ENTRIES_${layer})
    string(APPEND layer_table "entry\t${layer}\t${entry}\n")
  endforeach()
  foreach(d IN LISTS RILO_CLIENT_LAYER_DIRS_${layer})
    string(APPEND layer_table "dir\t${layer}\t${d}\n")
    set(dirs ${PROJECT_SOURCE_DIR}/${d})
    file(GLOB sub_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${d}/*)
    foreach(s IN LISTS sub_dirs)
      if(IS_DIRECTORY ${s})
        list(APPEND dirs ${s})
      endif()
    endforeach()
    rilo_collect_sources(found ${dirs})
    list(APPEND all_client_sources ${found})
    foreach(f IN LISTS found)
      set_property(SOURCE ${f} PROPERTY RILO_CLIENT_LAYER ${layer})
    endforeach()
  endforeach()
endforeach()
foreach(layer IN LISTS RILO_CLIENT_LAYERS)
  foreach(stem IN LISTS RILO_CLIENT_LAYER_FILES_${layer})
    string(APPEND layer_table "file\t${layer}\t${stem}\n")
    foreach(ext h cpp)
      if(EXISTS ${PROJECT_SOURCE_DIR}/${stem}.${ext})
        set_property(SOURCE ${PROJECT_SOURCE_DIR}/${stem}.${ext} PROPERTY RILO_CLIENT_LAYER ${layer})
      endif()
    endforeach()
  endforeach()
endforeach()
set(RILO_CLIENT_LAYER_TABLE ${CMAKE_BINARY_DIR}/client-layers.txt)
file(CONFIGURE OUTPUT ${RILO_CLIENT_LAYER_TABLE} CONTENT "${layer_table}")
list(FILTER all_client_sources EXCLUDE REGEX "/app/main\\.cpp$")

get_property(platform_libs GLOBAL PROPERTY RILO_PLATFORM_LIBS)
# Libraries a platform layer loads at run time that link the layer (so it cannot depend on them
# itself): built with the client's libraries.
get_property(runtime_modules GLOBAL PROPERTY RILO_RUNTIME_MODULES)

# The export lists of all layer libraries, written again when a client header or a file that may
# include one changes (a list whose text stays the same is not rewritten, so nothing relinks).
set(RILO_CLIENT_EXPORTS OFF)
if(NOT RILO_CLIENT_EXPORT_ALL AND NOT RILO_SANITIZE AND NOT RILO_FUZZ)
  set(RILO_CLIENT_EXPORTS ON)
  file(GLOB_RECURSE export_inputs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
    ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp)
  set(export_pairs)
  set(export_maps)
  foreach(layer IN LISTS RILO_CLIENT_LAYERS)
    list(APPEND export_pairs ${layer}=${RILO_CLIENT_LAYER_LIBRARY_${layer}})
    list(APPEND export_maps ${CMAKE_BINARY_DIR}/client-exports/${RILO_CLIENT_LAYER_LIBRARY_${layer}}.map)
  endforeach()
  set(client_inputs ${all_client_sources})
  list(FILTER client_inputs INCLUDE REGEX "\\.(h|cpp)$")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/client-exports)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/client-exports/written
    BYPRODUCTS ${export_maps}
    COMMAND ${RILO_PERL} ${PROJECT_SOURCE_DIR}/cmake/rilo-exports.pl ${RILO_CLIENT_LAYER_TABLE}
      ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/client-exports ${CMAKE_BINARY_DIR}/client-exports/written
      --headers ${CMAKE_BINARY_DIR}/generated ${export_pairs}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/rilo-exports.pl ${RILO_CLIENT_LAYER_TABLE} ${client_inputs} ${export_inputs}
      ${CMAKE_BINARY_DIR}/generated/app/kivouitexts.h
    COMMENT "Export lists of the client libraries"
    VERBATIM)
  add_custom_target(rilo_client_exports DEPENDS ${CMAKE_BINARY_DIR}/client-exports/written)
  add_dependencies(rilo_client_exports rilo_ui_texts)
endif()

set(client_libraries)
foreach(layer IN LISTS RILO_CLIENT_LAYERS)
  set(lib ${RILO_CLIENT_LAYER_LIBRARY_${layer}})
  set(layers_below)
  foreach(below IN LISTS RILO_CLIENT_LAYER_BELOW_${layer})
    list(APPEND layers_below ${RILO_CLIENT_LAYER_LIBRARY_${below}})
  endforeach()
  set(sources)
  foreach(f IN LISTS all_client_sources)
    get_property(file_layer SOURCE ${f} PROPERTY RILO_CLIENT_LAYER)
    if(file_layer STREQUAL layer)
      list(APPEND sources ${f})
    endif()
  endforeach()
  add_library(${lib} SHARED ${sources})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  if(runtime_modules)
    add_dependencies(${lib} ${runtime_modules})
  endif()
  target_link_libraries(${lib} PUBLIC ${layers_below} ${platform_libs}
    Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Sql Qt5::Svg Qt5::Concurrent)
  # A call into a layer it does not build on does not link. (The sanitizers' run-time is linked into programs
  # only, so their builds leave this out.)
  if(NOT RILO_SANITIZE AND NOT RILO_FUZZ)
    target_link_options(${lib} PRIVATE LINKER:--no-undefined)
  endif()
  if(RILO_CLIENT_EXPORTS)
    set(exports ${CMAKE_BINARY_DIR}/client-exports/${lib}.map)
    target_link_options(${lib} PRIVATE LINKER:--version-script=${exports})
    set_property(TARGET ${lib} APPEND PROPERTY LINK_DEPENDS ${exports})
    add_dependencies(${lib} rilo_client_exports)
  endif()
  # An include of a layer it does not build on stops the build of the layer.
  set(checked ${sources})
  list(FILTER checked INCLUDE REGEX "\\.(h|cpp)$")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${lib}_layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${RILO_PERL} ${PROJECT_SOURCE_DIR}/cmake/rilo-layers.pl check ${RILO_CLIENT_LAYER_TABLE} ${layer} ${stamp} ${checked}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/rilo-layers.pl ${RILO_CLIENT_LAYER_TABLE} ${checked}
    COMMENT "Includes of the ${layer} layer"
    VERBATIM)
  add_custom_target(${lib}_layers DEPENDS ${stamp})
  add_dependencies(${lib} ${lib}_layers)
  rilo_unity(${lib})
  list(APPEND client_libraries ${lib})
endforeach()

# UI text table (generated from app/kivouitexts.keys) and the embedded translations.
include(${PROJECT_SOURCE_DIR}/cmake/UiTexts.cmake)
rilo_add_ui_texts(riloconstants)
file(GLOB dovan_ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/translations/dovan_*.ts)
rilo_add_translations(riloconstants NAME dovan TS_FILES ${dovan_ts_files})
rilo_add_qt_translations(riloconstants LANGS zh_CN zh_TW ja ko MODULES qtbase qtmultimedia)

# All layers, for the tests and tools that reach into any of them. Every layer is loaded, so the
# parts of the upper layers are registered as in the program.
add_library(riloclient INTERFACE)
target_link_libraries(riloclient INTERFACE "-Wl,--no-as-needed" ${client_libraries} "-Wl,--as-needed")

if(EXISTS ${PROJECT_SOURCE_DIR}/app/main.cpp)
  add_executable(RiloVideoConference ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(RiloVideoConference PRIVATE riloapp)
  # Loaded after the first window is shown, not linked.
  add_dependencies(RiloVideoConference rilomeeting)
endif()

# The deployment settings file sits beside the programs.
configure_file(${PROJECT_SOURCE_DIR}/deploy/rilo-deployment.ini
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/rilo-deployment.ini COPYONLY)
