-- Cycle sort: the sort that writes the fewest cells. Each key is stored
-- straight into the cell where it belongs, found by counting the keys less
-- than it, and the key it displaces is carried on to its own place, and so
-- on round the cycle until the cycle closes where it began. A key already
-- in its place is never written; any other is written exactly once. Where a
-- write is dear (flash memory wears with writes) this is the sort to use,
-- although every place costs a scan of the rest of the page. B. K. Haddon
-- described it (1990).
--
-- What to watch: keys land all over the page, each in its final cell at
-- once, and never move again; the stores are as few as the keys out of
-- place, about 1,900 on a full page against simple sifting's 919,000, while
-- the comparisons run to millions.
-- A pause before every store.

name = "cycle sort"

-- Where key x belongs among cells start..n: after every key less than it,
-- and after the keys equal to it that are already in their places.
local function place_of(page, x, start)
  local place = start
  for i = start + 1, page.n do
    if page[i] < x then place = place + 1 end
  end
  if place ~= start then
    while x == page[place] do place = place + 1 end
  end
  return place
end

function sort(page)
  for start = 1, page.n - 1 do
    local x = page[start]
    local place = place_of(page, x, start)
    if place ~= start then
      -- Round the cycle: store x in its place and carry on with the key
      -- that was there, until the key carried belongs in cell start.
      repeat
        if checkpoint() then return end
        local displaced = page[place]
        page[place] = x
        x = displaced
        place = place_of(page, x, start)
      until place == start
      if checkpoint() then return end
      page[start] = x
    end
  end
end
