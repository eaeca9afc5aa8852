# The generated images, in data/ where the game opens them by their plain names.
set(KESTRUNE_IMAGES
  forest0.psd forest1.psd ice0.psd ice1.psd granular0.psd granular1.psd hardpack0.psd hardpack1.psd
  powder0.psd powder1.psd rock0.psd rock1.psd sand0.psd sand1.psd asphalt0.psd asphalt1.psd
  water0.psd water1.psd shadetable.psd detail.psd
  cursor.psd arrow-cursor.psd cross-cursor.psd mapcursor.psd dropmarker.psd rewind-icon.psd
  skydome.psd sunset_sky.psd snowing_sky.psd whiteout_sky.psd cloud0.psd snowflake.psd
  snow-particle.psd)
list(TRANSFORM KESTRUNE_IMAGES PREPEND ${KESTRUNE_DATADIR}/ OUTPUT_VARIABLE KESTRUNE_IMAGE_FILES)
kestrune_generate(NAME images TOOL make_images
  ARGS ${KESTRUNE_DATADIR}
  OUTPUTS ${KESTRUNE_IMAGE_FILES})
