# riloclient: all client code; RiloVideoConference: the thin program around it.
set(RILO_CLIENT_DIRS
  app services settings room roomwindow video sharing courseware screenshare
  chat signin home scheduling clouddisk personalcenter)

set(client_dirs)
foreach(d IN LISTS RILO_CLIENT_DIRS)
  list(APPEND client_dirs ${PROJECT_SOURCE_DIR}/${d})
  file(GLOB sub_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${d}/*)
  foreach(s IN LISTS sub_dirs)
    if(IS_DIRECTORY ${s})
      list(APPEND client_dirs ${s})
    endif()
  endforeach()
endforeach()
rilo_collect_sources(client_sources ${client_dirs})
list(FILTER client_sources EXCLUDE REGEX "/app/main\\.cpp$")

get_property(platform_libs GLOBAL PROPERTY RILO_PLATFORM_LIBS)

add_library(riloclient SHARED ${client_sources})
target_include_directories(riloclient PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(riloclient PUBLIC
  ${platform_libs}
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Sql Qt5::Svg Qt5::Concurrent)
rilo_unity(riloclient)

# UI text table (generated from app/kivouitexts.keys) and the embedded translations.
include(${PROJECT_SOURCE_DIR}/cmake/UiTexts.cmake)
rilo_add_ui_texts(riloclient)
file(GLOB dovan_ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/translations/dovan_*.ts)
rilo_add_translations(riloclient NAME dovan TS_FILES ${dovan_ts_files})
rilo_add_qt_translations(riloclient LANGS zh_CN zh_TW ja ko MODULES qtbase qtmultimedia)

if(EXISTS ${PROJECT_SOURCE_DIR}/app/main.cpp)
  add_executable(RiloVideoConference ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(RiloVideoConference PRIVATE riloclient)
endif()

# The deployment settings file sits beside the programs.
configure_file(${PROJECT_SOURCE_DIR}/deploy/rilo-deployment.ini
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/rilo-deployment.ini COPYONLY)
