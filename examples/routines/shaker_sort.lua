-- Shaker sort, also called cocktail shaker sort: a bubble sort that runs
-- both ways. A pass left to right carries the greatest key of the unsorted
-- part to its end, then a pass right to left carries the least one to its
-- start. Each pass ends where its last exchange was made, since everything
-- beyond that point is already in its place. Knuth (The Art of Computer
-- Programming, vol. 3, 5.2.2) calls it the cocktail shaker sort.
--
-- What to watch: the unsorted part shrinks from both ends at once. Small
-- keys no longer creep one cell to the left per pass, as in bubble sort:
-- each backward pass carries the least key left all the way to the front.
-- It still makes exactly as many exchanges as bubble sort, one for every
-- pair out of order.
-- A pause before every exchange.

name = "shaker sort"

function sort(page)
  local first, last = 1, page.n
  while first < last do
    -- Left to right: the greatest key of first..last runs to last.
    local exchanged_at = first
    for i = first, last - 1 do
      if page[i + 1] < page[i] then
        if checkpoint() then return end
        page:exchange(i, i + 1)
        exchanged_at = i
      end
    end
    last = exchanged_at

    -- Right to left: the least key of first..last runs to first.
    exchanged_at = last
    for i = last - 1, first, -1 do
      if page[i + 1] < page[i] then
        if checkpoint() then return end
        page:exchange(i, i + 1)
        exchanged_at = i + 1
      end
    end
    first = exchanged_at
  end
end
