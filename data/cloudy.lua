-- The default weather, run at the end of every mountain load: the cloud layers drift slowly under
-- the sky the load has just read, and no snow falls. It sets only what the sky and the snow read
-- as they draw; it never moves the sun, so the terrain is never relit here.
Cloud0UVRepeat = 3
Cloud0XSpeed = 30
Cloud0ZSpeed = 8
Cloud1UVRepeat = 4
Cloud1XSpeed = 45
Cloud1ZSpeed = -6
Snowfall = 0
