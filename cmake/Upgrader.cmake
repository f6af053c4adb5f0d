# The upgrade installer: its layer KivoUpgradeUtils, the library riloupgrader with all its code,
# and the thin program RiloVideoConferenceUpgrade. None of them links the client's libraries.
# QuaZip's package makes its target global: find it once.
if(NOT TARGET QuaZip::QuaZip)
  find_package(QuaZip-Qt5 REQUIRED)
endif()

# KivoUpgradeUtils: platform/kivoupgradeutils plus the widget library's sources that the
# installer shares (its window family, notices, dialogs, themer and skin, the library's seam),
# compiled into the namespace Kivo::Upgrade, with the library's resources and own texts.
find_package(Qt5 5.15 REQUIRED COMPONENTS Svg)
rilo_collect_sources(upgradeutils_sources ${PROJECT_SOURCE_DIR}/platform/kivoupgradeutils)
set(upgradeutils_shared_names
  kivobuttonstyle kivodialog kivoicontable kivoindicator kivoindicatorwrapper kivomessagebox
  kivomovableability kivonoticeoverlay kivopowerwatcher kivoresource kivoskin kivospinner kivosysteminfo
  kivothemer kivotitlebar kivotoolbutton kivoutilsinterceptor kivowidget kivowindow
  kivowindowmodel kivowindowshadoweffect kivodialogframe)
set(upgradeutils_shared_sources ${PROJECT_SOURCE_DIR}/platform/kivoutils/kivoutils.qrc
  ${PROJECT_SOURCE_DIR}/platform/kivoutils/kivoskinicons.qrc
  ${PROJECT_SOURCE_DIR}/platform/kivoutils/kivoskinpictures.qrc)
foreach(name IN LISTS upgradeutils_shared_names)
  list(APPEND upgradeutils_shared_sources
    ${PROJECT_SOURCE_DIR}/platform/kivoutils/${name}.cpp ${PROJECT_SOURCE_DIR}/platform/kivoutils/${name}.h)
endforeach()
add_library(KivoUpgradeUtils SHARED ${upgradeutils_sources} ${upgradeutils_shared_sources})
target_include_directories(KivoUpgradeUtils PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(KivoUpgradeUtils PUBLIC KIVO_UTILS_UPGRADE_NAMESPACE)
target_link_libraries(KivoUpgradeUtils PUBLIC oscompatdesktop Qt5::Core Qt5::Gui Qt5::GuiPrivate Qt5::Widgets
  Qt5::Svg Qt5::Network)
rilo_unity(KivoUpgradeUtils)
include(${PROJECT_SOURCE_DIR}/cmake/UiTexts.cmake)
file(GLOB upgrade_kivoutil_ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/kivoutils/translations/kivoutil_*.ts)
rilo_add_translations(KivoUpgradeUtils NAME kivoutil TS_FILES ${upgrade_kivoutil_ts_files})

# Its test face, the widget library's one in the same namespace; only the installer's tests link it.
add_library(KivoUpgradeUtilsTesting SHARED
  ${PROJECT_SOURCE_DIR}/platform/kivoutils/testing/kivoutilstesting.cpp
  ${PROJECT_SOURCE_DIR}/platform/kivoutils/testing/kivoutilstesting.h)
target_link_libraries(KivoUpgradeUtilsTesting PUBLIC KivoUpgradeUtils)
rilo_unity(KivoUpgradeUtilsTesting)

rilo_collect_sources(upgrader_sources ${PROJECT_SOURCE_DIR}/upgrader)
list(FILTER upgrader_sources EXCLUDE REGEX "/upgrader/main\\.cpp$")
add_library(riloupgrader STATIC ${upgrader_sources})
target_include_directories(riloupgrader PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(riloupgrader PUBLIC
  KivoUpgradeUtils KivoAppDC oscompatdesktop QuaZip::QuaZip
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Concurrent)
rilo_unity(riloupgrader)
# The installer's own copy of the UI text table and the client's texts ("dovan").
rilo_add_ui_texts(riloupgrader)
file(GLOB upgrade_dovan_ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/translations/dovan_*.ts)
rilo_add_translations(riloupgrader NAME dovan TS_FILES ${upgrade_dovan_ts_files})

if(EXISTS ${PROJECT_SOURCE_DIR}/upgrader/main.cpp)
  add_executable(RiloVideoConferenceUpgrade ${PROJECT_SOURCE_DIR}/upgrader/main.cpp)
  target_link_libraries(RiloVideoConferenceUpgrade PRIVATE riloupgrader)
endif()
