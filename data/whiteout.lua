-- Whiteout: the cloud is down on the mountain. The visibility is 300, too short for the sky to be
-- drawn, so everything fades into white; thick snow falls. The sun stays where it is.
-- Run it from the console: dofile("whiteout.lua")
FogDistance = 300
SnowDensity = 4
Snowfall = 1
weather_reset("whiteout_sky.psd")
