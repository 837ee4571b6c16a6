-- Selection sort: find the least key of the unsorted part and exchange it
-- into the first unsorted cell; the sorted part grows by one cell a pass. It
-- makes the same comparisons whatever the page, n(n-1)/2 of them, but at
-- most one exchange a pass: where a move costs far more than a look, it is
-- the sort to use. One of the oldest ways of sorting, done by hand long
-- before computers.
--
-- What to watch: the sorted part grows from the top left, one key per pause,
-- each pass a long scan of the rest for its least key. An exchange is
-- skipped where the least key is already in place. Compare it with the
-- program's straight insertion, the same idea backwards: the greatest key of
-- each pass to the bottom right.
-- A pause once per pass, before its exchange.

name = "selection sort"

function sort(page)
  local n = page.n
  for i = 1, n - 1 do
    -- The least key so far is held, not read again at each comparison.
    local least, at = page[i], i
    for j = i + 1, n do
      local k = page[j]
      if k < least then least, at = k, j end
    end
    if checkpoint() then return end
    if at ~= i then page:exchange(i, at) end
  end
end
