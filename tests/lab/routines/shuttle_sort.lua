-- The shuttle sort of src/sorts/shuttle_sort.h, operation for operation:
-- both read page[d + 1] before page[d], as the comparison is written.
name = "shuttle sort"

function sort(page)
  for i = 1, page.n - 1 do
    local d = i
    while d >= 1 do
      if not (page[d + 1] < page[d]) then break end
      if checkpoint() then return end
      page:exchange(d, d + 1)
      d = d - 1
    end
  end
end
