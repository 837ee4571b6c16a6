-- Gnome sort: one position that walks the page. Where the key there is in
-- order with the one before it, it steps forward; where it is not, it
-- exchanges the two and steps back. The sort needs no loop inside a loop,
-- only the one walker. Hamid Sarbazi-Azad published it as "stupid sort"
-- (2000); Dick Grune named it after the garden gnome who sorts a line of
-- flower pots this way.
--
-- What to watch: the moves are those of shuttle sort, each new key carried
-- to the left by neighbour exchanges, but after each one the gnome walks
-- forward again over the keys it has just passed, comparing them once more:
-- the same exchanges as shuttle sort, about twice the comparisons.
-- A pause before every exchange.

name = "gnome sort"

function sort(page)
  local i = 2
  while i <= page.n do
    if i == 1 or not (page[i] < page[i - 1]) then
      i = i + 1
    else
      if checkpoint() then return end
      page:exchange(i - 1, i)
      i = i - 1
    end
  end
end
