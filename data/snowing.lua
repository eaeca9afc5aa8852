-- Snowing: a grey overcast sky, the visibility down to 2500, the clouds hurrying along and snow
-- falling round the viewer (Ctrl+F5 stops and starts it). The sun stays where it is, so the
-- terrain is not relit. Run it from the console: dofile("snowing.lua")
FogDistance = 2500
Cloud0UVRepeat = 3
Cloud0XSpeed = 120
Cloud0ZSpeed = 40
Cloud1UVRepeat = 4
Cloud1XSpeed = 160
Cloud1ZSpeed = 30
SnowDensity = 2
Snowfall = 1
weather_reset("snowing_sky.psd")
