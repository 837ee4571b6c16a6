-- Bottom-up merge sort: merge sort without recursion. The page is taken as
-- runs of one key, which are in order by themselves; a pass merges each
-- pair of neighbouring runs into one run twice as long, and the passes go on,
-- runs of 1, 2, 4, 8 ..., until one run holds the whole page. To merge two
-- runs in place on the page, the left one is copied into a buffer of held
-- keys; the merge then fills the left run's cells and onwards, taking the
-- lesser front key of the buffer and of the right run each time (the
-- buffer's on a tie, so equal keys keep their order). John von Neumann
-- devised merge sort (1945); the bottom-up order suits a machine with tapes,
-- where the runs are read one after the other.
--
-- What to watch: the first passes sort the page in short strips, pairs, then
-- fours, eights; each later pass doubles the strips, and the last merges the
-- top half with the bottom half. A pair of runs already in order (the last
-- key of the left run no greater than the first of the right) is left as it
-- is, so a sorted page makes no store at all.
-- A pause before every store of a merge.

name = "bottom-up merge sort"

-- Merges the runs first..middle and middle + 1..last; true if stopped.
local function merge(page, first, middle, last)
  local buffer = {}
  for i = first, middle do
    buffer[#buffer + 1] = page[i]
  end
  local b, r, to = 1, middle + 1, first
  while b <= #buffer and r <= last do
    local right = page[r]
    if checkpoint() then return true end
    if right < buffer[b] then
      page[to] = right
      r = r + 1
    else
      page[to] = buffer[b]
      b = b + 1
    end
    to = to + 1
  end
  -- What is left of the right run is in its place already; what is left of
  -- the buffer goes to the end.
  while b <= #buffer do
    if checkpoint() then return true end
    page[to] = buffer[b]
    b, to = b + 1, to + 1
  end
  return false
end

function sort(page)
  local n = page.n
  local width = 1
  while width < n do
    for first = 1, n - width, 2 * width do
      local middle = first + width - 1
      local last = math.min(first + 2 * width - 1, n)
      if page[middle + 1] < page[middle] then
        if merge(page, first, middle, last) then return end
      end
    end
    width = 2 * width
  end
end
