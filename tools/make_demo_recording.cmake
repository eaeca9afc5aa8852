# The demo recording the attract mode plays on a fresh install: a ride down Brenvale's first run,
# in "Recordings/" beside data/ where the game lists a mountain's recordings.
kestrune_generate(NAME demo_recording TOOL make_demo_recording
  ARGS ${KESTRUNE_DATADIR}
  OUTPUTS ${KESTRUNE_PROGDIR}/Recordings/Brenvale-demo.qvr
  DEPENDS ${KESTRUNE_DATADIR}/Brenvale/Brenvale.qvt ${KESTRUNE_DATADIR}/Brenvale/Brenvale.runs
    ${KESTRUNE_DATADIR}/Brenvale/Brenvale.dat)
add_dependencies(gen_demo_recording kestrune_data)
