# The demo mountain, Brenvale, beside its hand-written scripts in data/Brenvale/. Its model table
# names the props, which the generator checks are there: make_models runs first.
if(NOT KESTRUNE_PROP_OUTPUTS)
  message(FATAL_ERROR "make_models.cmake must declare the props before Brenvale is generated")
endif()
kestrune_generate(NAME mountain TOOL make_mountain
  ARGS ${KESTRUNE_DATADIR}
  OUTPUTS ${KESTRUNE_DATADIR}/Brenvale/Brenvale.qvt ${KESTRUNE_DATADIR}/Brenvale/Brenvale.runs
  DEPENDS ${KESTRUNE_PROP_OUTPUTS})
