# `make package` (the target `package`): the Debian packages rilo-client, rilo-server and
# rilo-janus, one per install component (cmake/RiloInstall.cmake), into <build>/packages/. Their library dependencies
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
set(CPACK_COMPONENTS_ALL client server janus)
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
# WebRTC elements of meetings with media (webrtcbin, ICE, VP8, Opus); bubblewrap, the sandbox
# PDFs and pictures are read in on this computer.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
  "libqt5sql5-sqlite, libqt5multimedia5-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-nice, bubblewrap")
# Emoji of the chat; office documents converted on this computer.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS
  "fonts-noto-color-emoji, libreoffice-writer-nogui | libreoffice-writer, libreoffice-impress-nogui | libreoffice-impress, libreoffice-calc-nogui | libreoffice-calc")

# The config files in /etc/rilo are conffiles (deploy/debian/<package>/conffiles). The client's
# libraries in /usr/lib/rilo are private (its programs find them through their RUNPATH, not
# through ld.so's cache), so the package has no maintainer script: CPack writes a postinst and a
# postrm that call ldconfig for every library below /usr/lib unless the package names scripts of
# its own, and names of scripts that do not exist stop that without adding any.
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-client/conffiles
  ${CMAKE_BINARY_DIR}/no-maintainer-script/postinst ${CMAKE_BINARY_DIR}/no-maintainer-script/postrm)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME rilo-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "online meeting server
rilo-server serves accounts, meetings, documents and the rooms of running
meetings to RiloVideoConference clients over WebSockets (wss), with the media
of meetings through Janus (the package rilo-janus on this or another machine).

The package runs it as the systemd service rilo-server.service, as a system
user of its own; its first start makes the config in /etc/rilo with fresh
keys. `rilo-server admin` gives the store its companies and members;
verification codes go by mail through the system's sendmail.")
# The SQLite driver of the store, the tool its certificate is made with, the one that makes
# the service's user, and bubblewrap, the sandbox office documents are converted in. msmtp hands the codes and invitations to a mail agent (the service may run
# no set-id program, which the sendmail of exim4 and postfix is).
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt5sql5-sqlite, openssl, adduser, bubblewrap")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS
  "msmtp, default-mta | mail-transport-agent, libreoffice-writer-nogui | libreoffice-writer, libreoffice-impress-nogui | libreoffice-impress, libreoffice-calc-nogui | libreoffice-calc")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "libqt5sql5-psql, rilo-janus")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-server/conffiles
  ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-server/postinst
  ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-server/prerm
  ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-server/postrm)

set(CPACK_DEBIAN_JANUS_PACKAGE_NAME rilo-janus)
set(CPACK_DEBIAN_JANUS_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_JANUS_DESCRIPTION "Janus media server for Rilo meetings
Runs Janus as the systemd service rilo-janus.service, as a system user of its
own, with the config rilo-server expects: the Janus API over WebSockets on
one address only (the service is not started when the machine lacks it), the
VideoRoom plugin alone with rilo-server's admin key, no STUN/TURN.

The janus package's own service, which serves Janus's sample config on the
same port, is disabled by the installation.")
# Janus itself; the set-up (rilo-server-setup) and the keys come with rilo-server; ip checks the
# address Janus is to listen on.
set(CPACK_DEBIAN_JANUS_PACKAGE_DEPENDS "janus, rilo-server (= ${PROJECT_VERSION}), iproute2, adduser")
set(CPACK_DEBIAN_JANUS_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_JANUS_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-janus/postinst
  ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-janus/prerm
  ${PROJECT_SOURCE_DIR}/deploy/debian/rilo-janus/postrm)

include(CPack)
