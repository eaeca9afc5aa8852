# The demo mountain, Brenvale, beside its hand-written scripts in data/Brenvale/.
kestrune_generate(NAME mountain TOOL make_mountain
  ARGS ${KESTRUNE_DATADIR}
  OUTPUTS ${KESTRUNE_DATADIR}/Brenvale/Brenvale.qvt ${KESTRUNE_DATADIR}/Brenvale/Brenvale.runs)
