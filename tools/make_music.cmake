# The demo music: each track in the three kinds the game plays, in the folders beside data/.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(make_music PRIVATE PkgConfig::VORBISENC)

foreach(track 01 02 03 04 05 06)
  kestrune_generate(NAME music_track${track} TOOL make_music
    ARGS ${track}
      ${KESTRUNE_PROGDIR}/musicsogg/track${track}.ogg
      ${KESTRUNE_PROGDIR}/musicsmod/track${track}.mod
      ${KESTRUNE_PROGDIR}/musicsxm/track${track}.XM
    OUTPUTS
      ${KESTRUNE_PROGDIR}/musicsogg/track${track}.ogg
      ${KESTRUNE_PROGDIR}/musicsmod/track${track}.mod
      ${KESTRUNE_PROGDIR}/musicsxm/track${track}.XM)
endforeach()
