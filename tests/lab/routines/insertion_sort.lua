-- Straight insertion: a key held aside while the greater ones move one
-- cell up, each by a store.
name = "lua insertion"

function sort(page)
  for i = 2, page.n do
    local held = page[i]
    local j = i - 1
    while j >= 1 do
      local k = page[j]
      if not (held < k) then break end
      page[j + 1] = k
      j = j - 1
    end
    page[j + 1] = held
    if checkpoint() then return end
  end
end
