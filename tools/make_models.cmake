# The mountain's props (tools/lib/Props.h), in data/ where every mountain's models find them, and
# the boarder's figure (tools/lib/FigureMesh.h): its parts in data/figure/, their textures in data/.
set(KESTRUNE_PROP_FILES
  fir_large.psd fir_medium.psd fir_small.psd pine_large.psd pine_small.psd
  fir.qvm fir_needles.psd fir_bark.psd fir_far.psd fir.lod
  boulder.qvm boulder_granite0.psd boulder_granite1.psd boulder_granite2.psd boulder_granite3.psd
  boulder_granite4.psd boulder_snow0.psd boulder_snow1.psd
  slab.qvm slab_schist0.psd slab_schist1.psd slab_schist2.psd slab_schist3.psd slab_schist4.psd
  slab_snow0.psd slab_snow1.psd
  crag.qvm crag_gneiss0.psd crag_gneiss1.psd crag_gneiss2.psd crag_gneiss3.psd crag_gneiss4.psd
  crag_snow0.psd crag_snow1.psd
  hut.qvm hut_logs.psd hut_roof.psd hut_stone.psd hut_trim.psd)
set(KESTRUNE_FIGURE_FILES
  figure/board-and-feet.qvm figure/legll.qvm figure/leglr.qvm figure/legul.qvm figure/legur.qvm
  figure/torsol.qvm figure/torsou.qvm figure/armll.qvm figure/armlr.qvm figure/armul.qvm figure/armur.qvm
  figure_jacket.psd figure_pants.psd figure_gear.psd figure_head.psd figure_board.psd)
# The finish banner and the chair lift (tools/lib/RunMeshes.h), among the props.
list(APPEND KESTRUNE_PROP_FILES
  finish.qvm lift_steel.psd finish_banner.psd lift_base.qvm lift_deck.psd lift_roof.psd lift_top.qvm lift_tower.qvm)
list(TRANSFORM KESTRUNE_PROP_FILES PREPEND ${KESTRUNE_DATADIR}/ OUTPUT_VARIABLE KESTRUNE_PROP_OUTPUTS)
list(TRANSFORM KESTRUNE_FIGURE_FILES PREPEND ${KESTRUNE_DATADIR}/ OUTPUT_VARIABLE KESTRUNE_FIGURE_OUTPUTS)
kestrune_generate(NAME models TOOL make_models
  ARGS ${KESTRUNE_DATADIR}
  OUTPUTS ${KESTRUNE_PROP_OUTPUTS} ${KESTRUNE_FIGURE_OUTPUTS})
