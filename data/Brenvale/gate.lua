-- A gate across one of Brenvale's runs: it tells the console which gate the boarder passed.
-- make_mountain embeds this text in each gate of the mountain file, after a first line that names
-- the gate:  local gate = "<run>, gate <n> of <count>"
return function(boarder)
    print("Through " .. gate .. ".")
end
