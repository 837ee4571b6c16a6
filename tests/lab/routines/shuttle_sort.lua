-- The shuttle sort of src/sorts/shuttle_sort.h, operation for operation:
-- the C++ routine's comparison reads its right operand first (as g++ orders
-- the operands of an overloaded <), so this reads page[d] before page[d + 1].
name = "shuttle sort"

function sort(page)
  for i = 1, page.n - 1 do
    local d = i
    while d >= 1 do
      local right = page[d]
      if not (page[d + 1] < right) then break end
      if checkpoint() then return end
      page:exchange(d, d + 1)
      d = d - 1
    end
  end
end
