# The sound effects, in data/ where the game opens them by their plain names.
set(KESTRUNE_SOUNDS
  airdrag.wav ching0.wav deedoodeedoo.wav ding.wav ding1.wav ding2.wav ding3.wav ding4.wav
  doodooding.wav icedrag.wav rewind.wav snowbump.wav snowdrag.wav)
list(TRANSFORM KESTRUNE_SOUNDS PREPEND ${KESTRUNE_DATADIR}/ OUTPUT_VARIABLE KESTRUNE_SOUND_FILES)
kestrune_generate(NAME sounds TOOL make_sounds
  ARGS ${KESTRUNE_DATADIR}
  OUTPUTS ${KESTRUNE_SOUND_FILES})
