-- LSD radix sort: sorting on the digits of the key, least significant
-- first, here one bit at a time. Each pass reads the page, keeps the keys
-- whose bit is 0 and those whose bit is 1 in two lists, each in the order
-- read, and stores back the first list and then the second. Because a pass
-- keeps equal bits in their order, the order the earlier passes made on the
-- lower bits survives: after the pass on bit b the page is in order on bits
-- b to 0, and after the pass on bit 6 it is sorted. It is how punched cards
-- were sorted by machine, one card column a pass; Harold H. Seward put it on
-- a computer (1954).
--
-- The key is "bits", bits 6 to 0 of the character, as radix exchange takes
-- it; k:code() gives them as a number from 0 to 127.
--
-- What to watch: seven passes, bit 0 to bit 6, each rewriting the whole page
-- from the top: the keys with the bit clear gather above, those with it set
-- below. After each pass the page is in order on the bits passed so far: after
-- the pass on bit 5 a printable page (any --shape) has its capital letters in
-- order at the top, while below them each digit is still mixed with the
-- lower-case letter that differs from it only in bit 6 ('0' and 'p'); the
-- last pass pulls them apart. Radix exchange goes
-- the other way, from bit 6 down, and splits each part in place; this sort
-- needs a buffer of the whole page, but makes no comparison.
-- A pause before every store.

name = "LSD radix sort"
key = "bits"

local bits = 7

function sort(page)
  local n = page.n
  for bit = 0, bits - 1 do
    local zeros, ones = {}, {}
    for i = 1, n do
      local k = page[i]
      if (k:code() >> bit) & 1 == 0 then
        zeros[#zeros + 1] = k
      else
        ones[#ones + 1] = k
      end
    end

    for i, k in ipairs(zeros) do
      if checkpoint() then return end
      page[i] = k
    end
    for i, k in ipairs(ones) do
      if checkpoint() then return end
      page[#zeros + i] = k
    end
  end
end
