# What `cmake --install` puts where, in two components, one Debian package each
# (cmake/RiloPackage.cmake):
#
#   client (rilo-client)
#     bin/RiloVideoConference
#     lib/rilo/               the client's layer libraries, every platform library and module
#                             (loaded ones too: the meeting layer, the media face, the web view),
#                             the document worker, and the helper programs the client starts:
#                             KivoRecord, KivoErrorReport and the upgrade installer
#     share/rilo/             the deployment file: a link to /etc/rilo/rilo-client.ini
#     share/applications/     the desktop entry, also the handler of rilo:// links
#     share/icons/hicolor/    the app icon
#   server (rilo-server)
#     bin/rilo-server
#     lib/rilo-server/        copies of the platform libraries the server runs on (with their
#                             modules and the document worker), the Janus config writer
#                             (janus-config) and the services' first-start set-up
#     /etc/rilo/              rilo-server.ini and rilo-deployment.ini, the service's config
#     lib/systemd/system/     rilo-server.service
#   janus (rilo-janus)
#     lib/systemd/system/     rilo-janus.service (Janus with the config rilo-server-setup writes)
#
# and each a manual page, copyright and changelog. Programs find their libraries through
# RUNPATH $ORIGIN/../lib/<name>, the libraries, modules and helpers theirs through $ORIGIN, and
# every file of their own relative to the program (platform/oscompat/kivoprogramfiles.h), so a
# build folder and an installation under any prefix both run. Translations and skins are
# compiled into the libraries' resources: there are no files of them to install.
include(GNUInstallDirs)

set(RILO_CLIENT_LIBDIR lib/rilo)
set(RILO_SERVER_LIBDIR lib/rilo-server)

# Every target of a folder and the folders below it.
function(_rilo_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _rilo_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The libraries, modules and programs of ours among `targets` (no test faces, no static parts).
function(_rilo_shipped_only out)
  get_property(faces GLOBAL PROPERTY RILO_TEST_FACE_LIBS)
  set(kept)
  foreach(t IN LISTS ARGN)
    if(NOT TARGET ${t} OR t IN_LIST faces OR t MATCHES "Testing$")
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    get_target_property(type ${t} TYPE)
    if(NOT imported AND type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      list(APPEND kept ${t})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES kept)
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# What the targets link and what was built for them to load at run time (add_dependencies),
# followed through our own targets.
function(_rilo_runtime_closure out)
  set(seen)
  set(queue ${ARGN})
  while(NOT queue STREQUAL "")
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    get_target_property(type ${t} TYPE)
    if(imported OR type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    list(APPEND seen ${t})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(more ${t} ${property})
      if(NOT more)
        continue()
      endif()
      foreach(m IN LISTS more)
        # A static library's private link items come as $<LINK_ONLY:name>.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" m "${m}")
        list(APPEND queue ${m})
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The client: its programs, its layers, the installer's own libraries and every platform library.
set(client_programs RiloVideoConference)
set(client_helpers RiloVideoConferenceUpgrade KivoRecord KivoErrorReport)
set(client_libraries KivoUpgradeUtils)
foreach(layer IN LISTS RILO_CLIENT_LAYERS)
  list(APPEND client_libraries ${RILO_CLIENT_LAYER_LIBRARY_${layer}})
endforeach()
_rilo_targets_below(${PROJECT_SOURCE_DIR}/platform platform_targets)
list(APPEND client_libraries ${platform_targets})
_rilo_shipped_only(client_programs ${client_programs})
_rilo_shipped_only(client_helpers ${client_helpers})
_rilo_shipped_only(client_libraries ${client_libraries})
list(REMOVE_ITEM client_libraries ${client_programs} ${client_helpers})

set_target_properties(${client_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${RILO_CLIENT_LIBDIR}")
set_target_properties(${client_helpers} ${client_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${client_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(TARGETS ${client_helpers} ${client_libraries}
  RUNTIME DESTINATION ${RILO_CLIENT_LIBDIR} COMPONENT client
  LIBRARY DESTINATION ${RILO_CLIENT_LIBDIR} COMPONENT client)
# The installed client's deployment file is the development one without its demo password,
# which anyone who has the file knows: an installed client's local demo account has none (its
# users sign in at a server with accounts of their own).
file(READ ${PROJECT_SOURCE_DIR}/deploy/rilo-deployment.ini client_deployment)
string(REGEX REPLACE "\nlocal_demo_password=[^\n]*" "\nlocal_demo_password=" client_deployment "${client_deployment}")
file(WRITE ${CMAKE_BINARY_DIR}/install-staging/client/rilo-deployment.ini "${client_deployment}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/deploy/rilo-deployment.ini)

# The packages' config files (dpkg's conffiles, deploy/debian/<package>/conffiles: an
# administrator's edits are kept on upgrades) go to /etc/rilo, or <prefix>/etc/rilo for any other
# prefix than /usr (as GNUInstallDirs does). The client finds its deployment file as a data file
# (share/rilo/rilo-deployment.ini), a link to its config file there.
function(rilo_install_config component source name)
  install(CODE "
    if(\"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")
      set(config_dir /etc/rilo)
    else()
      set(config_dir \"\${CMAKE_INSTALL_PREFIX}/etc/rilo\")
    endif()
    file(INSTALL [[${source}]] DESTINATION \"\${config_dir}\" RENAME ${name}
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(link_from \"${ARGN}\")
    if(link_from)
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${link_from}\")
      get_filename_component(link_dir \"\${link}\" DIRECTORY)
      file(MAKE_DIRECTORY \"\${link_dir}\")
      file(REMOVE \"\${link}\")
      file(CREATE_LINK \"\${config_dir}/${name}\" \"\${link}\" SYMBOLIC)
      message(STATUS \"Installing: \${link} -> \${config_dir}/${name}\")
    endif()
    " COMPONENT ${component})
endfunction()
rilo_install_config(client ${CMAKE_BINARY_DIR}/install-staging/client/rilo-deployment.ini rilo-client.ini
  ${CMAKE_INSTALL_DATADIR}/rilo/rilo-deployment.ini)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/deploy/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  COMPONENT client)
# What lintian reads wrongly in the client package, with the reason.
install(FILES ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-client/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME rilo-client COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/icons/rilovideoconference.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)

# The server: rilo-server and what it runs on, in a folder of its own, so that the server package
# needs nothing of the client's.
_rilo_runtime_closure(server_closure rilo-server)
_rilo_shipped_only(server_libraries ${server_closure})
list(REMOVE_ITEM server_libraries rilo-server)
set_target_properties(rilo-server PROPERTIES INSTALL_RPATH "$ORIGIN/../${RILO_SERVER_LIBDIR}")
install(TARGETS rilo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(TARGETS ${server_libraries}
  RUNTIME DESTINATION ${RILO_SERVER_LIBDIR} COMPONENT server
  LIBRARY DESTINATION ${RILO_SERVER_LIBDIR} COMPONENT server)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/janus-config ${PROJECT_SOURCE_DIR}/deploy/server/rilo-server-setup
  DESTINATION ${RILO_SERVER_LIBDIR} COMPONENT server)
rilo_install_config(server ${PROJECT_SOURCE_DIR}/deploy/server/rilo-server.ini rilo-server.ini)
rilo_install_config(server ${PROJECT_SOURCE_DIR}/deploy/server/rilo-deployment.ini rilo-deployment.ini)

# The install test installs what is built: all of it must be.
set_property(GLOBAL PROPERTY RILO_INSTALLED_TARGETS
  ${client_programs} ${client_helpers} ${client_libraries} rilo-server ${server_libraries})

# Files that name the installed programs by their path get the prefix of the installation (the
# one given to `cmake --install --prefix` too): the desktop entry and the systemd units.
set(rilo_prefixed_files
  "client|${PROJECT_SOURCE_DIR}/deploy/rilovideoconference-url.desktop|${CMAKE_INSTALL_DATADIR}/applications"
  "server|${PROJECT_SOURCE_DIR}/deploy/server/rilo-server.service|lib/systemd/system"
  "janus|${PROJECT_SOURCE_DIR}/deploy/server/rilo-janus.service|lib/systemd/system")
foreach(entry IN LISTS rilo_prefixed_files)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 source)
  list(GET entry 2 destination)
  get_filename_component(name ${source} NAME)
  install(CODE "
    file(READ [[${source}]] text)
    string(REPLACE \"Exec=RiloVideoConference \" \"Exec=\${CMAKE_INSTALL_PREFIX}/bin/RiloVideoConference \" text \"\${text}\")
    string(REPLACE \"/usr/bin/rilo-server \" \"\${CMAKE_INSTALL_PREFIX}/bin/rilo-server \" text \"\${text}\")
    string(REPLACE \"/usr/lib/rilo-server/\" \"\${CMAKE_INSTALL_PREFIX}/${RILO_SERVER_LIBDIR}/\" text \"\${text}\")
    # Staged per installation, so that two installations at once do not share the file.
    string(MD5 installation \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(staged \"${CMAKE_BINARY_DIR}/install-staging/\${installation}/${name}\")
    file(WRITE \"\${staged}\" \"\${text}\")
    file(INSTALL \"\${staged}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\")
    " COMPONENT ${component})
endforeach()

# Manual pages, copyright and changelog of each package.
set(RILO_MAINTAINER "Rilo maintainers <maintainers@rilo.invalid>")
string(TIMESTAMP RILO_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(RILO_VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/deploy/debian/changelog.in ${CMAKE_BINARY_DIR}/install-staging/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/install-staging/changelog)
foreach(component client server janus)
  if(component STREQUAL "client")
    set(page RiloVideoConference.1)
  elseif(component STREQUAL "server")
    set(page rilo-server.1)
  else()
    set(page) # rilo-janus runs Janus, whose page is janus(1)
  endif()
  if(page)
    execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/deploy/man/${page}
      OUTPUT_FILE ${CMAKE_BINARY_DIR}/install-staging/${page}.gz)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/deploy/man/${page})
    install(FILES ${CMAKE_BINARY_DIR}/install-staging/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT ${component})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/deploy/debian/copyright ${CMAKE_BINARY_DIR}/install-staging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rilo-${component} COMPONENT ${component})
endforeach()
