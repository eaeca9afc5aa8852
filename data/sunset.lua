-- Sunset: the sun low in the west-south-west lights the slopes from the side and throws long
-- shadows (the terrain is relit, which takes a moment), the sky glows orange at the horizon and
-- the haze closes in. Run it from the console: dofile("sunset.lua")
FogDistance = 12000
Cloud0UVRepeat = 3
Cloud0XSpeed = 25
Cloud0ZSpeed = 5
Cloud1UVRepeat = 4
Cloud1XSpeed = 40
Cloud1ZSpeed = -5
Snowfall = 0
SunPhi = 9
SunTheta = 250
weather_reset("sunset_sky.psd")
terrain_rebuild_lightmaps()
