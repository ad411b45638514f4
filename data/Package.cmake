# A Debian package of what `cmake --install` installs, under /usr: `cpack -G DEB` in a build
# folder (tools/deb.sh) makes tintpost_<version>_<arch>.deb. The libraries it needs come from
# dpkg-shlibdeps; what the program only loads or draws with at run time is named here, as in
# tools/deps.sh's run set.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintpost)
set(CPACK_PACKAGE_VENDOR "Tintpost maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "keep the HTML colour values you copy, and pick colours from the screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Tintpost is a small colour utility for the X11 desktop. It watches the\n\
clipboard: every colour value you copy anywhere (#RRGGBB, or the six hex\n\
digits alone) lands in the first of its eight colour slots that is not\n\
locked. A click on a slot's colour button puts that colour back on the\n\
clipboard; slots can be locked and edited, and a small floating window picks\n\
the colour of any pixel on the screen. Its texts are Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Tintpost maintainers <maintainers@users.noreply.c-seed-e70103d3.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TINTPOST_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's xcb platform plugin is only a recommendation of its GUI library, and without it the
# program cannot start; the CJK font draws the windows' Chinese texts, the serif face the
# picker's readout. xdg-open opens the About box's links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
