# The demo mountain, Brenvale, beside its hand-written scripts in data/Brenvale/ (the region
# scripts embedded in it), with its lightmap cache lit under the settings those scripts give. Its
# model table names the props, which the generator checks are there: make_models runs first.
if(NOT KESTRUNE_PROP_OUTPUTS)
  message(FATAL_ERROR "make_models.cmake must declare the props before Brenvale is generated")
endif()
kestrune_generate(NAME mountain TOOL make_mountain
  ARGS ${KESTRUNE_DATADIR}
  OUTPUTS ${KESTRUNE_DATADIR}/Brenvale/Brenvale.qvt ${KESTRUNE_DATADIR}/Brenvale/Brenvale.runs
    ${KESTRUNE_DATADIR}/Brenvale/Brenvale.dat ${KESTRUNE_DATADIR}/Brenvale/PerfTestPath.dat
  DEPENDS ${KESTRUNE_PROP_OUTPUTS} ${CMAKE_SOURCE_DIR}/data/preload.lua ${CMAKE_SOURCE_DIR}/data/Brenvale/preload.lua
    ${CMAKE_SOURCE_DIR}/data/Brenvale/gate.lua ${CMAKE_SOURCE_DIR}/data/Brenvale/snowfall.lua)
# The scripts are read from the runnable tree, so their copies come first.
add_dependencies(gen_mountain kestrune_data)
