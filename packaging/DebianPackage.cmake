# The Debian package: `cpack --config build/CPackConfig.cmake` (scripts/package.sh) makes
# mxreader_<version>-<release>_amd64.deb from the installed layout with prefix /usr.
# dpkg-shlibdeps works out the libraries the programs and modules link; Depends names by
# hand what the program loads without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mxreader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The Mingxinxuan Reader developers <maintainers@mxreader.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "speed-reading trainer with a library of articles")
set(CPACK_PACKAGE_DESCRIPTION
    "明心轩阅读器 keeps books and their articles in a tree with check boxes,
imports every text file below a folder at once whatever its encoding,
and packs ticked articles into article packages for another library.

Two paced readings train the eye on the open and ticked articles: line
reading (线式阅读) and follow reading (止移跟读). Every reading is recorded
with its pace and an optional comprehension check. The user interface is
Chinese.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MX_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MX_HOME_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, invisible to dpkg-shlibdeps:
#   libqt6sql6-sqlite  Qt's SQLite driver plugin, which opens the library (only recommended by
#                      Qt's own packages);
#   fonts-noto-cjk     a Chinese font: without one every caption is drawn as boxes.
# The X11 platform plugin ships in libqt6gui6 itself, which shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-noto-cjk")
#   qt6-translations-l10n  Chinese texts of Qt's own dialogs and buttons;
#   xdg-utils              opens the help's and the reading sites' web pages in a browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")

# CPack adds ldconfig to postinst and postrm for any shared object below /usr/lib, also for
# the private modules in /usr/lib/mxreader that ldconfig never looks at; the overrides say so.
install(FILES lintian-overrides DESTINATION share/lintian/overrides RENAME mxreader)

include(CPack)
