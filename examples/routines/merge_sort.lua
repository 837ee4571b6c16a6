-- Top-down merge sort: each half sorted, then the two merged through a
-- buffer of keys held aside.
--
-- What to watch for: the keys of a range are read into the buffer first
-- (reads, no comparison), then each store takes the smaller of the two
-- buffered heads, one comparison each, so a range of n cells costs about n
-- comparisons and exactly n reads and n stores however it lies. Its
-- comparisons stay near n log2 n on every page (compare it with quicksort on
-- --shape ascending), but it never exchanges: every move is a store, and its
-- checkpoints come one per store.
name = "merge sort"

local function merge_sort(page, buffer, low, high)
  if high <= low then return false end
  local middle = (low + high) // 2
  if merge_sort(page, buffer, low, middle) then return true end
  if merge_sort(page, buffer, middle + 1, high) then return true end
  for i = low, high do buffer[i] = page[i] end
  local left, right = low, middle + 1
  for k = low, high do
    if checkpoint() then return true end
    if right > high or (left <= middle and buffer[left] <= buffer[right]) then
      page[k] = buffer[left]
      left = left + 1
    else
      page[k] = buffer[right]
      right = right + 1
    end
  end
  return false
end

function sort(page)
  merge_sort(page, {}, 1, page.n)
end
