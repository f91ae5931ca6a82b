# SPDX-License-Identifier: GPL-3.0-or-later
# Installing the game (`cmake --install`) and packaging it for Debian
# (`cpack -G DEB`; tools/package does both with the Debian games layout).
#
#   default:  <prefix>/bin/skyramp    <prefix>/share/skyramp/
#   Debian:   -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
#             -DCMAKE_INSTALL_DATADIR=share/games
#             /usr/games/skyramp      /usr/share/games/skyramp/
#
# The desktop entry, icon, metadata and man page always go under the data
# root (share/), where desktops and man look for them.
include(GNUInstallDirs)

option(SKYRAMP_BUILD_TREE_DATA
  "Let a run from the build folder read the source tree's assets (off for packages)" ON)

set(SKYRAMP_APP_ID "org.skyramp.Skyramp")
set(SKYRAMP_DATA_DESTINATION "${CMAKE_INSTALL_DATADIR}/skyramp")
set(SKYRAMP_PACKAGE_CONTACT "Skyramp developers <skyramp@skyramp.org>"
  CACHE STRING "Maintainer field of the Debian package")

# The program finds its data relative to its own folder, so an installed tree
# can be moved or installed under another --prefix.
file(RELATIVE_PATH SKYRAMP_DATA_RELATIVE "${CMAKE_INSTALL_FULL_BINDIR}"
  "${CMAKE_INSTALL_FULL_DATADIR}/skyramp")
if(SKYRAMP_BUILD_TREE_DATA)
  set(SKYRAMP_BUILD_DIR_FOR_DATA "$<TARGET_FILE_DIR:skyramp>")
  set(SKYRAMP_SERVER_BUILD_DIR_FOR_DATA "$<TARGET_FILE_DIR:skyramp-server>")
  set(SKYRAMP_SOURCE_DATA_DIR "${CMAKE_SOURCE_DIR}/assets")
else()
  set(SKYRAMP_BUILD_DIR_FOR_DATA "")
  set(SKYRAMP_SERVER_BUILD_DIR_FOR_DATA "")
  set(SKYRAMP_SOURCE_DATA_DIR "")
endif()
target_compile_definitions(skyramp PRIVATE
  SKYRAMP_VERSION="${PROJECT_VERSION}"
  SKYRAMP_DATA_RELATIVE="${SKYRAMP_DATA_RELATIVE}"
  SKYRAMP_BUILD_DIR="${SKYRAMP_BUILD_DIR_FOR_DATA}"
  SKYRAMP_SOURCE_DATA_DIR="${SKYRAMP_SOURCE_DATA_DIR}")
# The scores server reads the levels from the same data, found the same way.
if(TARGET skyramp-server)
  target_compile_definitions(skyramp-server PRIVATE
    SKYRAMP_DATA_RELATIVE="${SKYRAMP_DATA_RELATIVE}"
    SKYRAMP_BUILD_DIR="${SKYRAMP_SERVER_BUILD_DIR_FOR_DATA}"
    SKYRAMP_SOURCE_DATA_DIR="${SKYRAMP_SOURCE_DATA_DIR}")
endif()

# --- files made at build time ------------------------------------------------
set(SKYRAMP_DIST "${CMAKE_SOURCE_DIR}/dist")
configure_file("${SKYRAMP_DIST}/${SKYRAMP_APP_ID}.metainfo.xml.in"
  "${CMAKE_BINARY_DIR}/dist/template/${SKYRAMP_APP_ID}.metainfo.xml" @ONLY)
# The catalogues, and the desktop entry and metadata with their translations.
include(cmake/Translations.cmake)
# The man page and the changelog are installed compressed; -n keeps the
# archive free of a time stamp.
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/dist/skyramp.6.gz"
  COMMAND gzip -9nc "${SKYRAMP_DIST}/skyramp.6" > "${CMAKE_BINARY_DIR}/dist/skyramp.6.gz"
  DEPENDS "${SKYRAMP_DIST}/skyramp.6" VERBATIM)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/dist/changelog.gz"
  COMMAND gzip -9nc "${SKYRAMP_DIST}/changelog" > "${CMAKE_BINARY_DIR}/dist/changelog.gz"
  DEPENDS "${SKYRAMP_DIST}/changelog" VERBATIM)
add_custom_target(skyramp_docs ALL
  DEPENDS "${CMAKE_BINARY_DIR}/dist/skyramp.6.gz" "${CMAKE_BINARY_DIR}/dist/changelog.gz")
# Built with the game, so `cmake --install` works after building only the game.
add_dependencies(skyramp skyramp_docs)

# --- install -------------------------------------------------------------------
install(TARGETS skyramp RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The whole assets tree: every scene, sound, sprite and track the game may load.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${SKYRAMP_DATA_DESTINATION}")
# The catalogues built from po/ (none yet: no empty folder in the package).
if(SKYRAMP_MO_FILES)
  install(DIRECTORY "${SKYRAMP_LOCALE_DIR}/" DESTINATION "${SKYRAMP_DATA_DESTINATION}/locale")
endif()
install(FILES "${SKYRAMP_DESKTOP_OUT}"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES "${CMAKE_BINARY_DIR}/dist/${SKYRAMP_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
# The icon at every size of the hicolor theme (tools/scenes/sprites.py draws them all
# from one description) and as a scalable picture.
install(FILES "${CMAKE_SOURCE_DIR}/assets/sprites/icon.png"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/256x256/apps"
  RENAME "${SKYRAMP_APP_ID}.png")
foreach(size 16 22 24 32 48 64 128 512)
  install(FILES "${SKYRAMP_DIST}/icons/${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
    RENAME "${SKYRAMP_APP_ID}.png")
endforeach()
install(FILES "${SKYRAMP_DIST}/icons/scalable.svg"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps"
  RENAME "${SKYRAMP_APP_ID}.svg")
install(FILES "${CMAKE_BINARY_DIR}/dist/skyramp.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${SKYRAMP_DIST}/copyright" "${CMAKE_BINARY_DIR}/dist/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# --- Debian package --------------------------------------------------------------
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "skyramp")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${SKYRAMP_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "car-stunt racing game on raised tracks")
# The summary is the package's one-line synopsis; this is the text below it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pick one of ten cars in the garage, paint and upgrade it, then drive short\n"
  "stunt levels in two sets of fifteen: GT racing on raised platforms and\n"
  "impossible stunts on narrow beams over big gaps. Each level is rated by\n"
  "your time with up to three stars and a coin reward; a free map with timed\n"
  "gift boxes and a guided first run are included.")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
# The shared libraries (SDL2, SDL2_ttf, Bullet, SQLite, GLES, EGL, the C++
# runtime) come from dpkg-shlibdeps; the font and the Mesa drivers are opened
# at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl-mesa0, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the game goes into the package: a packaging build need not compile
# the tests or the benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)

# --- the installed game, as a test ---------------------------------------------
add_test(NAME install.startup
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/installed_game.sh" "${CMAKE_BINARY_DIR}"
          "${CMAKE_SOURCE_DIR}/tests/scripts/startup.skr")
set_tests_properties(install.startup PROPERTIES TIMEOUT 300
  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;CMAKE=${CMAKE_COMMAND}")

# The desktop entry and the metadata as desktops and software centres read them.
find_program(SKYRAMP_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(SKYRAMP_APPSTREAMCLI appstreamcli)
if(SKYRAMP_DESKTOP_FILE_VALIDATE)
  add_test(NAME install.desktop_entry
    COMMAND "${SKYRAMP_DESKTOP_FILE_VALIDATE}" "${SKYRAMP_DESKTOP_OUT}")
endif()
if(SKYRAMP_APPSTREAMCLI)
  add_test(NAME install.metainfo COMMAND "${SKYRAMP_APPSTREAMCLI}" validate --no-net
    "${CMAKE_BINARY_DIR}/dist/${SKYRAMP_APP_ID}.metainfo.xml")
endif()
