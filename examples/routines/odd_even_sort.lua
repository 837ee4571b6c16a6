-- Odd-even transposition sort: passes that compare disjoint pairs of
-- neighbours, cells 1-2, 3-4, 5-6 ... in one pass and 2-3, 4-5, 6-7 ... in the
-- next, exchanging each pair out of order. No two comparisons of a pass touch
-- the same cell, so a machine with one processor per pair makes a whole pass
-- in one step and sorts n keys in n steps: it was devised for such machines
-- (A. N. Habermann, 1972). Here the pairs of a pass are taken one by one.
--
-- What to watch: the whole page shimmers at once, every key stepping at most
-- one cell a pass, so a key that has far to go takes as many passes: at most
-- n of them. It ends after a round of two passes, odd and even, with no
-- exchange.
-- A pause before every exchange.

name = "odd-even sort"

function sort(page)
  local n = page.n
  local sorted = false
  while not sorted do
    sorted = true
    for first = 1, 2 do  -- the odd pairs, then the even pairs
      for i = first, n - 1, 2 do
        if page[i + 1] < page[i] then
          if checkpoint() then return end
          page:exchange(i, i + 1)
          sorted = false
        end
      end
    end
  end
end
