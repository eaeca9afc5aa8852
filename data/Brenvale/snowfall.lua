-- Across the top of Brenvale Couloir: whoever drops in brings the snow with them.
-- make_mountain embeds this text in the gate of the mountain file.
return function(boarder)
    print("Snow is coming in over the Couloir.")
    dofile("snowing.lua")
end
