# The game's three GUI fonts, rendered from the DejaVu fonts into atlases beside their .ggf files.
find_package(Freetype REQUIRED)
target_link_libraries(make_fonts PRIVATE Freetype::Freetype)

set(KESTRUNE_DEJAVU_DIR /usr/share/fonts/truetype/dejavu)
# name, TrueType file, rendering size in pixels
set(KESTRUNE_GUI_FONTS
  menus:DejaVuSans.ttf:32
  fixedsys:DejaVuSansMono.ttf:24
  score:DejaVuSans-Bold.ttf:64)
foreach(spec IN LISTS KESTRUNE_GUI_FONTS)
  string(REPLACE ":" ";" entry ${spec})
  list(GET entry 0 name)
  list(GET entry 1 ttf)
  list(GET entry 2 pixels)
  kestrune_generate(NAME font_${name} TOOL make_fonts
    ARGS ${KESTRUNE_DEJAVU_DIR}/${ttf} ${pixels} ${KESTRUNE_DATADIR}/gui/${name}.ggf ${KESTRUNE_DATADIR}/gui/${name}.psd
    OUTPUTS ${KESTRUNE_DATADIR}/gui/${name}.ggf ${KESTRUNE_DATADIR}/gui/${name}.psd
    DEPENDS ${KESTRUNE_DEJAVU_DIR}/${ttf})
endforeach()
