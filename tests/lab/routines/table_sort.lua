-- Lua's own table.sort on the page's keys: every comparison it makes is
-- counted; the keys go back by stores.
name = "table.sort"
key = "unsigned"

function sort(page)
  local keys = {}
  for i = 1, page.n do keys[i] = page[i] end
  table.sort(keys)
  for i = 1, page.n do
    page[i] = keys[i]
    if checkpoint() then return end
  end
end
