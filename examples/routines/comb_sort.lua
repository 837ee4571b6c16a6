-- Comb sort: bubble sort over a gap that shrinks. Keys far apart are
-- compared and exchanged first, so that a small key near the end of the page
-- (a "turtle", which bubble sort moves only one cell per pass) jumps most of
-- the way in a few moves. The first gap is the page's length divided by 1.3,
-- and each pass divides it by 1.3 again; at gap 1 it is a plain bubble sort,
-- which by then has little left to do and ends after the first pass with no
-- exchange.
-- Devised by Wlodzimierz Dobosiewicz (1980) and made known by Stephen Lacey
-- and Richard Box (Byte, 1991), who found the factor 1.3.
--
-- What to watch: the first passes exchange keys from the top and the bottom
-- of the page; each pass combs the page with finer teeth, and it looks sorted
-- long before the last passes, which only mend neighbours.
-- A pause before every exchange.

name = "comb sort"

function sort(page)
  local n = page.n
  local gap = n
  local exchanged = true
  while gap > 1 or exchanged do
    gap = math.max(1, gap * 10 // 13)
    exchanged = false
    for i = 1, n - gap do
      if page[i + gap] < page[i] then
        if checkpoint() then return end
        page:exchange(i, i + gap)
        exchanged = true
      end
    end
  end
end
