# The program's pictures. Each icon is drawn once, as an SVG in res/icons/, and rendered here to
# PNG at every size it is shown at, so that the program reads plain PNGs from its resources and
# never loads an SVG renderer at start-up. The lamp bitmaps and the link cursor are pixel
# drawings and are kept as PNGs in res/ as they are.
#
# For an install step:
#   TINTPOST_ICON_SVGS  every icon's SVG
#   TINTPOST_ICON_DIR   the rendered icons, as <name>/<size>.png under this folder
#   TINTPOST_ICON_PNGS  every rendered icon's PNG

find_program(TINTPOST_RSVG_CONVERT rsvg-convert REQUIRED)

set(TINTPOST_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TINTPOST_ICON_SVGS)
set(TINTPOST_ICON_PNGS)

# tp_render_icon(<name> <size>...): res/icons/<name>.svg to ${TINTPOST_ICON_DIR}/<name>/<size>.png
function(tp_render_icon name)
  set(_svg ${CMAKE_CURRENT_SOURCE_DIR}/res/icons/${name}.svg)
  set(_pngs)
  foreach(_size ${ARGN})
    set(_png ${TINTPOST_ICON_DIR}/${name}/${_size}.png)
    add_custom_command(
      OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TINTPOST_ICON_DIR}/${name}
      COMMAND ${TINTPOST_RSVG_CONVERT} --width ${_size} --height ${_size} --output ${_png} ${_svg}
      DEPENDS ${_svg}
      COMMENT "Rendering icon ${name} at ${_size} px"
      VERBATIM)
    list(APPEND _pngs ${_png})
  endforeach()
  set(TINTPOST_ICON_SVGS ${TINTPOST_ICON_SVGS} ${_svg} PARENT_SCOPE)
  set(TINTPOST_ICON_PNGS ${TINTPOST_ICON_PNGS} ${_pngs} PARENT_SCOPE)
endfunction()

# The sizes a desktop asks a program and a tray icon for; the buttons show theirs at 16 px, and
# at 32 px on a screen scaled by two.
tp_render_icon(tintpost 16 22 24 32 48 64 128 256)
tp_render_icon(tray 16 22 24 32 48)
tp_render_icon(palette-rest 16 32)
tp_render_icon(palette-hot 16 32)
tp_render_icon(pipette 16 32)

# Resources in a static library: qt_add_resources on the target puts their registration into an
# object library that every executable linking tp_res links in whole, so nothing has to call
# Q_INIT_RESOURCE.
qt_add_resources(tp_res tp_icons
  PREFIX /icons
  BASE ${TINTPOST_ICON_DIR}
  FILES ${TINTPOST_ICON_PNGS})
qt_add_resources(tp_res tp_pictures
  PREFIX /
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/res
  FILES res/bitmaps/lamp-normal.png
        res/bitmaps/lamp-hover.png
        res/bitmaps/lamp-disabled.png
        res/bitmaps/lamp-selected.png
        res/cursors/link.png)
