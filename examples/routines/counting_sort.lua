-- Counting sort: no comparisons at all. One pass reads every key and counts
-- how often each value occurs; the counts, added up in the key's order, say
-- where each value's keys begin; a second pass stores every key straight
-- into its final cell, in the order they were read, so that equal keys keep
-- their order. Its work grows with n plus the number of values, not with
-- n*log2(n): there are only 256 values of a character. Harold H. Seward
-- described it (1954).
--
-- The keys themselves are held, not their numbers: a routine may store only
-- keys it has read, and a number taken out with k:code() serves to count
-- and to index, never to store.
--
-- What to watch: nothing moves while the page is read; then every value's
-- band of cells fills at once, all over the page, each key landing in its
-- final cell in one store. The count of comparisons stays at 0, and each
-- cell is read once and stored once.
-- A pause before every store.

name = "counting sort"

function sort(page)
  local n = page.n
  local keys, count = {}, {}
  local least, greatest = math.huge, -math.huge
  for i = 1, n do
    local k = page[i]
    local v = k:code()
    keys[i] = k
    count[v] = (count[v] or 0) + 1
    least, greatest = math.min(least, v), math.max(greatest, v)
  end

  -- next_cell[v]: the cell the next key of value v goes to.
  local next_cell, cell = {}, 1
  for v = least, greatest do
    if count[v] then
      next_cell[v] = cell
      cell = cell + count[v]
    end
  end

  for i = 1, n do
    local k = keys[i]
    local v = k:code()
    if checkpoint() then return end
    page[next_cell[v]] = k
    next_cell[v] = next_cell[v] + 1
  end
end
