-- A clear day: the blue sky, far visibility, thin high clouds hardly moving, no snow, and the sun
-- high in the south-west. The terrain is relit only when the sun was somewhere else.
-- Run it from the console: dofile("clear.lua")
FogDistance = 25000
Cloud0UVRepeat = 2
Cloud0XSpeed = 10
Cloud0ZSpeed = 0
Cloud1UVRepeat = 3
Cloud1XSpeed = 15
Cloud1ZSpeed = 0
SnowDensity = 0.6
Snowfall = 0
weather_reset("skydome.psd")
if tonumber(SunPhi) ~= 81 or tonumber(SunTheta) ~= 243 then
    SunPhi = 81
    SunTheta = 243
    terrain_rebuild_lightmaps()
end
