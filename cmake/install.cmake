# Installing mathgallery like a desktop program, and its Debian package.
#
#   cmake --install build [--prefix DIR]   the program in bin/ (its window module in
#                                          lib/mathgallery/modules/), a desktop entry, icons,
#                                          AppStream metadata, the manual page
#   cpack --config build/CPackConfig.cmake a .deb with the runtime libraries as its
#                                          dependencies (dpkg-shlibdeps)
#
# The icons in data/icons/ are pictures the program drew: tools/make_icons.sh makes
# them from its second snapshot, the dotted sphere. The screenshots the AppStream
# metadata names are the program's snapshots at 4:3, docs/screenshots/ (made by
# tools/make_screenshots.sh), published under MATHGALLERY_SCREENSHOT_URL.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/changelog_releases.cmake)

# MATHGALLERY_APP_ID, the application's reverse-DNS name, is set beside the
# displays (the window takes it as its class).
set(MATHGALLERY_MAINTAINER "mathgallery maintainers <maintainers@mathgallery.org>" CACHE STRING
    "Name and address of the package's maintainer")
# The package's revision: mathgallery_1.0.0-1_amd64.deb.
set(MATHGALLERY_DEBIAN_REVISION 1)
set(MATHGALLERY_DEVELOPER_ID "org.mathgallery" CACHE STRING
    "The developers' reverse-DNS name in the AppStream metadata")
set(MATHGALLERY_URL "https://mathgallery.org" CACHE STRING
    "The project's home page (AppStream, the copyright file, the package, the manual page)")
set(MATHGALLERY_SCREENSHOT_URL "${MATHGALLERY_URL}/docs/screenshots" CACHE STRING
    "Where the pictures of docs/screenshots/ are published, for the AppStream metadata")

set(data_in ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(data_out ${CMAKE_CURRENT_BINARY_DIR}/data)
configure_file(${data_in}/mathgallery.desktop.in ${data_out}/${MATHGALLERY_APP_ID}.desktop @ONLY)
# The developers as the AppStream the package is built with reads them: 1.0 has
# <developer> with its id, earlier versions (Debian 12's 0.16) only <developer_name>
# and count the newer element as unknown.
set(developer_name "The mathgallery developers")
set(MATHGALLERY_DEVELOPER
    "<developer id=\"${MATHGALLERY_DEVELOPER_ID}\">\n    <name>${developer_name}</name>\n  </developer>")
find_program(MATHGALLERY_APPSTREAMCLI appstreamcli)
if(MATHGALLERY_APPSTREAMCLI)
  execute_process(COMMAND ${MATHGALLERY_APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version)
  if(appstream_version MATCHES "version: 0\\.")
    set(MATHGALLERY_DEVELOPER "<developer_name>${developer_name}</developer_name>")
  endif()
endif()
# The package's changelog, in Debian's format, is also the release notes of the
# AppStream metadata: its versions are the package's (1.0.0-1), theirs the program's.
set(MATHGALLERY_PACKAGE_VERSION ${PROJECT_VERSION}-${MATHGALLERY_DEBIAN_REVISION})
configure_file(${data_in}/changelog.in ${data_out}/changelog.Debian @ONLY)
mathgallery_changelog_releases(${data_out}/changelog.Debian MATHGALLERY_RELEASES)
configure_file(${data_in}/mathgallery.metainfo.xml.in
               ${data_out}/${MATHGALLERY_APP_ID}.metainfo.xml @ONLY)
configure_file(${data_in}/mathgallery.1 ${data_out}/mathgallery.1 @ONLY)
configure_file(${data_in}/copyright ${data_out}/copyright @ONLY)

# Manual pages and a package's changelog are installed compressed, as Debian has them.
set(compressed ${data_out}/mathgallery.1.gz ${data_out}/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${compressed}
  COMMAND gzip -9nkf ${data_out}/mathgallery.1 ${data_out}/changelog.Debian
  DEPENDS ${data_out}/mathgallery.1 ${data_out}/changelog.Debian
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(mathgallery_install_data ALL DEPENDS ${compressed})

install(TARGETS mathgallery RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program (the package's) also loses the compiler's name and version, as
# Debian strips its own.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/mathgallery\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
# The window module, found from the program's folder (display/window_loader.cpp);
# dpkg-shlibdeps finds SDL2 in it.
if(MATHGALLERY_WINDOW)
  install(TARGETS mathgallery-window LIBRARY DESTINATION ${MATHGALLERY_WINDOW_MODULE_DESTINATION})
endif()
install(FILES ${data_out}/${MATHGALLERY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_out}/${MATHGALLERY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data_out}/mathgallery.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${data_in}/icons/${size}x${size}.png DESTINATION ${icons}/${size}x${size}/apps
          RENAME ${MATHGALLERY_APP_ID}.png)
endforeach()
install(FILES ${data_in}/icons/scalable.svg DESTINATION ${icons}/scalable/apps
        RENAME ${MATHGALLERY_APP_ID}.svg)
install(FILES ${data_out}/copyright ${data_out}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${data_in}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME mathgallery)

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
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MATHGALLERY_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MATHGALLERY_URL})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries (SDL2, libpng, giflib, the C and C++ libraries) as dpkg
# finds them in the program, never their development packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
