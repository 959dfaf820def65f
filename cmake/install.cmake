# Installing mathgallery like a desktop program, and its Debian package.
#
#   cmake --install build [--prefix DIR]   the program in bin/, a desktop entry, icons,
#                                          AppStream metadata, the manual page
#   cpack --config build/CPackConfig.cmake a .deb with the runtime libraries as its
#                                          dependencies (dpkg-shlibdeps)
#
# The icons in data/icons/ are pictures the program drew: tools/make_icons.sh makes
# them from its second snapshot, the dotted sphere.
include(GNUInstallDirs)

# MATHGALLERY_APP_ID, the application's reverse-DNS name, is set beside the
# displays (the window takes it as its class).
set(MATHGALLERY_MAINTAINER "mathgallery maintainers <maintainers@mathgallery.org>" CACHE STRING
    "Name and address of the package's maintainer")

set(data_in ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(data_out ${CMAKE_CURRENT_BINARY_DIR}/data)
configure_file(${data_in}/mathgallery.desktop.in ${data_out}/${MATHGALLERY_APP_ID}.desktop @ONLY)
configure_file(${data_in}/mathgallery.metainfo.xml.in
               ${data_out}/${MATHGALLERY_APP_ID}.metainfo.xml @ONLY)
configure_file(${data_in}/mathgallery.1 ${data_out}/mathgallery.1 @ONLY)
configure_file(${data_in}/changelog.in ${data_out}/changelog @ONLY)

# Manual pages and a package's changelog are installed compressed, as Debian has them.
set(compressed ${data_out}/mathgallery.1.gz ${data_out}/changelog.gz)
add_custom_command(
  OUTPUT ${compressed}
  COMMAND gzip -9nkf ${data_out}/mathgallery.1 ${data_out}/changelog
  DEPENDS ${data_out}/mathgallery.1 ${data_out}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(mathgallery_install_data ALL DEPENDS ${compressed})

install(TARGETS mathgallery RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data_out}/${MATHGALLERY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_out}/${MATHGALLERY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data_out}/mathgallery.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(size 16 32 48 64 128 256)
  install(FILES ${data_in}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${MATHGALLERY_APP_ID}.png)
endforeach()
install(FILES ${data_in}/copyright ${data_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mathgallery)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MATHGALLERY_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running gallery of seven mathematical demonstrations")
set(CPACK_PACKAGE_DESCRIPTION
    "mathgallery draws seven mathematical demonstrations one after another\n"
    "on an emulated early personal-computer colour screen: the Rossler and\n"
    "Lorenz attractors, a dotted sphere, a circle and its tangent, the\n"
    "Hilbert curve, a five-point polynomial fit and a random matrix with its\n"
    "eigenvalues. Every picture and printed digit follows from exact\n"
    "floating-point rules. It plays in a window, a terminal or headless, and\n"
    "can write a trace, snapshots and an animated GIF of the show.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries (SDL2, libpng, giflib, the C and C++ libraries) as dpkg
# finds them in the program, never their development packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
