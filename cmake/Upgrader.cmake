# The upgrade installer: its layer KivoUpgradeUtils, the library riloupgrader with all its code,
# and the thin program RiloVideoConferenceUpgrade. None of them links the client's libraries.
# QuaZip's package makes its target global: find it once.
if(NOT TARGET QuaZip::QuaZip)
  find_package(QuaZip-Qt5 REQUIRED)
endif()

# KivoUpgradeUtils: platform/kivoupgradeutils plus the widget library's sources that the
# installer shares, compiled into the namespace Kivo::Upgrade.
rilo_collect_sources(upgradeutils_sources ${PROJECT_SOURCE_DIR}/platform/kivoupgradeutils)
set(upgradeutils_shared_sources
  ${PROJECT_SOURCE_DIR}/platform/kivoutils/kivosysteminfo.cpp
  ${PROJECT_SOURCE_DIR}/platform/kivoutils/kivoutilsinterceptor.cpp)
add_library(KivoUpgradeUtils SHARED ${upgradeutils_sources} ${upgradeutils_shared_sources})
target_include_directories(KivoUpgradeUtils PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(KivoUpgradeUtils PUBLIC KIVO_UTILS_UPGRADE_NAMESPACE)
target_link_libraries(KivoUpgradeUtils PUBLIC oscompat Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network)
rilo_use_pch(KivoUpgradeUtils)

rilo_collect_sources(upgrader_sources ${PROJECT_SOURCE_DIR}/upgrader)
list(FILTER upgrader_sources EXCLUDE REGEX "/upgrader/main\\.cpp$")
add_library(riloupgrader STATIC ${upgrader_sources})
target_include_directories(riloupgrader PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(riloupgrader PUBLIC
  KivoUpgradeUtils oscompat QuaZip::QuaZip
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Concurrent)
rilo_use_pch(riloupgrader)

if(EXISTS ${PROJECT_SOURCE_DIR}/upgrader/main.cpp)
  add_executable(RiloVideoConferenceUpgrade ${PROJECT_SOURCE_DIR}/upgrader/main.cpp)
  target_link_libraries(RiloVideoConferenceUpgrade PRIVATE riloupgrader)
  rilo_use_pch(RiloVideoConferenceUpgrade)
endif()
