# What `cmake --install` puts where, by the freedesktop conventions that desktop environments and
# software centres read: the program, its menu entry, its icon in the hicolor theme, AppStream
# metainfo, the manual page and the README. The menu entry, the metainfo and the icon share one
# application id.
#
# The id is reverse-DNS under a domain that the project can name without claiming one someone
# else owns: .example is reserved and never delegated. Change it together with the homepage once
# the project has a domain of its own.
set(TINTPOST_APP_ID "example.tintpost.Tintpost" CACHE STRING "Application id (reverse-DNS)")
set(TINTPOST_HOMEPAGE "https://tintpost.example/" CACHE STRING "Homepage, ending in /")

set(_data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(_gen ${CMAKE_BINARY_DIR}/data)
configure_file(${_data}/tintpost.desktop.in ${_gen}/${TINTPOST_APP_ID}.desktop @ONLY)
configure_file(${_data}/tintpost.metainfo.xml.in ${_gen}/${TINTPOST_APP_ID}.metainfo.xml @ONLY)
configure_file(${_data}/tintpost.1.in ${_gen}/tintpost.1 @ONLY)

# The changelog names the version too; one that was not moved on with the project is an error.
file(STRINGS ${_data}/changelog _head LIMIT_COUNT 1)
if(NOT _head MATCHES "^tintpost \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/changelog does not begin with version ${PROJECT_VERSION}: ${_head}")
endif()

# Manual pages and changelogs are installed compressed, without a name or time stamp in the
# gzip header so that two builds give the same bytes.
find_program(TINTPOST_GZIP gzip REQUIRED)
set(_compressed)
foreach(_pair "${_gen}/tintpost.1|${_gen}/tintpost.1.gz" "${_data}/changelog|${_gen}/changelog.gz")
  string(REPLACE "|" ";" _pair "${_pair}")
  list(GET _pair 0 _in)
  list(GET _pair 1 _out)
  add_custom_command(OUTPUT ${_out}
                     COMMAND ${TINTPOST_GZIP} -9 -n -c ${_in} > ${_out}
                     DEPENDS ${_in}
                     VERBATIM)
  list(APPEND _compressed ${_out})
endforeach()
add_custom_target(tp_compressed_docs ALL DEPENDS ${_compressed})

install(TARGETS tintpost)
install(FILES ${_gen}/${TINTPOST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_gen}/${TINTPOST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_gen}/tintpost.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The theme looks an icon up by name in scalable/apps (SVG) and NxN/apps (PNG); the PNGs are the
# renderings the build makes for the program's own use.
set(_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES res/icons/tintpost.svg DESTINATION ${_icons}/scalable/apps
        RENAME ${TINTPOST_APP_ID}.svg)
foreach(_size ${TINTPOST_APP_ICON_SIZES})
  install(FILES ${TINTPOST_ICON_DIR}/tintpost/${_size}.png DESTINATION ${_icons}/${_size}x${_size}/apps
          RENAME ${TINTPOST_APP_ID}.png)
endforeach()

# The usage page that the About box's link opens: installed with the documentation, and put
# beside the program in the build folder, where an uninstalled program looks for it.
configure_file(${_data}/usage.html ${CMAKE_BINARY_DIR}/usage.html COPYONLY)
# The README's picture sits where the README's link expects it.
install(FILES README.md ${_data}/usage.html ${_data}/copyright ${_gen}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/main-window.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
