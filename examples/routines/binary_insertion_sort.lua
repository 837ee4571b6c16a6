-- Binary insertion sort: an insertion sort that finds each key's place by
-- halving. The cells before the new key are in order, so a binary search
-- over them finds its place in about log2(i) comparisons instead of up to i;
-- then the keys after that place shift one cell to the right and the new key
-- is dropped into the gap. John Mauchly described it in 1946, in the first
-- published talk on sorting by computer (Knuth, The Art of Computer
-- Programming, vol. 3, 5.2.1).
--
-- What to watch: the moves are those of simple sifting, the sorted part
-- growing from the top left as each new key is held aside and the greater
-- keys before it shift right, but the comparisons fall from about n*n/4 to
-- about n*log2(n): some 18,000 on a full page instead of 919,000. The stores
-- stay as many, so the screen looks the same; count the comparisons.
-- A pause once per key, before its shift.

name = "binary insertion sort"

-- The first cell of 1..last whose key is greater than x, or last + 1. Taking
-- the first greater key, not the first equal one, keeps equal keys in the
-- order they came.
local function place_of(page, x, last)
  local low, high = 1, last + 1
  while low < high do
    local middle = (low + high) // 2
    if x < page[middle] then
      high = middle
    else
      low = middle + 1
    end
  end
  return low
end

function sort(page)
  for i = 2, page.n do
    local x = page[i]
    local place = place_of(page, x, i - 1)
    if checkpoint() then return end
    if place < i then
      for j = i, place + 1, -1 do
        page[j] = page[j - 1]
      end
      page[place] = x
    end
  end
end
