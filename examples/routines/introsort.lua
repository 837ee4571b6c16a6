-- Introsort: quicksort that watches its own depth, the way today's standard
-- libraries sort. Each range is partitioned on the median of its first,
-- middle and last keys, as in Hoare's quicksort (1961); ranges of 16 keys or
-- fewer are left alone, and one insertion pass over the whole page finishes
-- them at the end, since no key then has far to go. Should the partitions
-- go badly, so that the recursion grows deeper than 2*log2(n), the range at
-- hand is sorted by heapsort instead (J. W. J. Williams, 1964), which keeps
-- the whole within a multiple of n*log2(n) comparisons whatever the page.
-- David Musser devised it (1997).
--
-- What to watch: large ranges split apart in bursts of exchanges across
-- their pivot, the smaller part first while the larger waits; the page
-- ends as a row of short unsorted clumps, each in its place, which the last
-- pass puts in order with short shifts. On random pages the heapsort never
-- fires; on --shape organ-pipe, which median-of-three splits badly, seven
-- ranges reach the depth limit and are heapsorted: look for their sifts,
-- exchanges that jump down a range by doubling steps.
-- A pause as each partition begins, before every exchange across a pivot
-- and of the heapsort, and before every shift of the last pass.

name = "introsort"

local short_range = 16

-- Sifts the key at cell root of the heap in cells first..last down to its
-- place; the heap's root is cell first, the children of heap position p are
-- positions 2p and 2p + 1. True if stopped.
local function sift_down(page, first, root, last)
  local offset = first - 1
  local p = root - offset
  local size = last - offset
  while 2 * p <= size do
    local child = 2 * p
    if child < size and page[child + offset] < page[child + 1 + offset] then
      child = child + 1
    end
    if not (page[p + offset] < page[child + offset]) then return false end
    if checkpoint() then return true end
    page:exchange(p + offset, child + offset)
    p = child
  end
  return false
end

local function heapsort(page, first, last)
  for root = first + (last - first + 1) // 2 - 1, first, -1 do
    if sift_down(page, first, root, last) then return true end
  end
  for heap_last = last, first + 1, -1 do
    if checkpoint() then return true end
    page:exchange(first, heap_last)
    if sift_down(page, first, first, heap_last - 1) then return true end
  end
  return false
end

-- Puts the median of the first, middle and last keys into cell first, the
-- least of the three into the middle and the greatest into last: the
-- greatest stops the upward scan, the median the downward one.
local function median_of_three(page, first, last)
  local middle = (first + last) // 2
  if page[middle] < page[first] then page:exchange(middle, first) end
  if page[last] < page[first] then page:exchange(last, first) end
  if page[last] < page[middle] then page:exchange(last, middle) end
  page:exchange(first, middle)
end

-- Partitions first..last around the median of three; returns the pivot's
-- final cell, or nil if stopped.
local function partition(page, first, last)
  if checkpoint() then return nil end
  median_of_three(page, first, last)
  local pivot = page[first]
  local i, j = first, last + 1
  while true do
    repeat i = i + 1 until not (page[i] < pivot)
    repeat j = j - 1 until not (pivot < page[j])
    if i >= j then break end
    if checkpoint() then return nil end
    page:exchange(i, j)
  end
  if checkpoint() then return nil end
  page:exchange(first, j)
  return j
end

-- Sorts first..last down to short ranges; true if stopped. The smaller part
-- is sorted by a call and the larger by the loop, so that the calls nest no
-- deeper than log2(n).
local function quicksort(page, first, last, depth)
  while last - first + 1 > short_range do
    if depth == 0 then return heapsort(page, first, last) end
    depth = depth - 1
    local p = partition(page, first, last)
    if p == nil then return true end
    if p - first < last - p then
      if quicksort(page, first, p - 1, depth) then return true end
      first = p + 1
    else
      if quicksort(page, p + 1, last, depth) then return true end
      last = p - 1
    end
  end
  return false
end

-- Straight insertion over the whole page, to finish the short ranges: each
-- key is held aside while the greater keys before it shift one cell right,
-- then dropped into the gap.
local function insertion_finish(page)
  for i = 2, page.n do
    local x = page[i]
    local gap = i
    while gap > 1 do
      local before = page[gap - 1]
      if not (x < before) then break end
      if checkpoint() then return end
      page[gap] = before
      gap = gap - 1
    end
    if gap < i then page[gap] = x end
  end
end

local function log2(n)
  local k = 0
  while n > 1 do
    n, k = n // 2, k + 1
  end
  return k
end

function sort(page)
  if quicksort(page, 1, page.n, 2 * log2(page.n)) then return end
  insertion_finish(page)
end
