-- Brenvale's settings: while Brenvale is loaded, a setting in this table overrides the global one
-- of that name. Run at the start of every load of Brenvale.
Brenvale = {
    -- a clear alpine day: the sun high in the south-west, far visibility
    SunTheta = 243,
    SunPhi = 81,
    FogDistance = 25000,
    SnowDensity = 0.6,
}
