# What `cmake --install` puts where, and the Debian package made of it.
install(DIRECTORY ${QUORVEL_RESOURCE_DIR}/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel
  PATTERN "linux" EXCLUDE)

set(QUORVEL_LINUX_RESOURCES ${QUORVEL_RESOURCE_DIR}/linux)
install(FILES ${QUORVEL_LINUX_RESOURCES}/${QUORVEL_BUNDLE_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORVEL_LINUX_RESOURCES}/${QUORVEL_BUNDLE_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QUORVEL_LINUX_RESOURCES}/${QUORVEL_BUNDLE_ID}-symbolic.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
configure_file(${QUORVEL_LINUX_RESOURCES}/${QUORVEL_BUNDLE_ID}.metainfo.xml
  ${CMAKE_CURRENT_BINARY_DIR}/${QUORVEL_BUNDLE_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${QUORVEL_BUNDLE_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps the icons of icon views in order")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link decide the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The menu items and notifications begin with emoji; without a colour-emoji
# font a desktop draws them as empty boxes. A Wayland session without
# XWayland shows the tray only through Qt's Wayland platform.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, qt6-wayland")
include(CPack)
