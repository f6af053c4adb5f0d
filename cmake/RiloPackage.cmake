# `make package` (the target `package`): the Debian packages rilo-client and rilo-server, one per
# install component (cmake/RiloInstall.cmake), into <build>/packages/. Their library dependencies
# are computed by dpkg-shlibdeps; the packages that are loaded at run time only (Qt and
# GStreamer plugins, Janus, LibreOffice) are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rilo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Rilo)
set(CPACK_PACKAGE_CONTACT "${RILO_MAINTAINER}")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE rilo)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME rilo-client)
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "online meeting client
RiloVideoConference signs a user in, lists and schedules meetings and joins
them, with video seats, chat, participants, screen and document sharing,
whiteboards and local recording. It uses a rilo-server for meetings with
others, or a store of its own on this computer.

The package holds the client, its upgrade installer, recorder and error
reporter, its private libraries in /usr/lib/rilo, and the desktop entry that
opens rilo:// meeting links.")
# Loaded at run time: the SQLite driver of the local store, the camera and sound plugins, the
# WebRTC elements of meetings with media (webrtcbin, ICE, VP8, Opus).
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
  "libqt5sql5-sqlite, libqt5multimedia5-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-nice")
# Emoji of the chat; office documents converted on this computer.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS
  "fonts-noto-color-emoji, libreoffice-writer-nogui | libreoffice-writer, libreoffice-impress-nogui | libreoffice-impress, libreoffice-calc-nogui | libreoffice-calc")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME rilo-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "online meeting server
rilo-server serves accounts, meetings, documents and the rooms of running
meetings to RiloVideoConference clients over WebSockets (wss), with the media
of meetings through Janus.

The package runs it as the systemd service rilo-server.service and Janus as
rilo-janus.service, each as a system user of its own; their first start makes
the config in /etc/rilo with fresh keys.")
# The SQLite driver of the store, Janus, the tool its certificate is made with, and the one that
# makes the services' users.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt5sql5-sqlite, janus, openssl, adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS
  "libreoffice-writer-nogui | libreoffice-writer, libreoffice-impress-nogui | libreoffice-impress, libreoffice-calc-nogui | libreoffice-calc")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "libqt5sql5-psql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/deploy/debian/postinst
  ${PROJECT_SOURCE_DIR}/deploy/debian/prerm
  ${PROJECT_SOURCE_DIR}/deploy/debian/postrm)

include(CPack)
