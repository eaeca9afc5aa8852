-- Brenvale's settings: while Brenvale is loaded, a setting in this table overrides the global one
-- of that name. Run at the start of every load of Brenvale.
--
-- Brenvale keeps the common weather: its sun is the default one (high in the south-west, which
-- its lightmap cache is lit with), its visibility and snow are the player's and the weather
-- presets' (clear.lua, sunset.lua, snowing.lua, whiteout.lua), so nothing here pins them.
--
-- The heli-drop's helicopter circles the middle of the runs, from the ridge at z = -1900 to the
-- valley at 1500, and starts out south of it over the valley, looking up the south face.
Brenvale = {
    HelicamCenterX = 32767,
    HelicamCenterZ = 32767 - 200,
    HelicamDefaultAngle = 75,
}
