// The page's layout rules without a browser: panels side by side or
// stacked, the counts wrapped whole, and the keys a focused control keeps.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { panelLayout, wrapLine, wrapText, controlKeeps, SIDE_BY_SIDE, LARGEST } =
  require('../layout.js');

// DejaVu Sans Mono's cell: advance 0.602 of its size, box 1.164 high.
const CELL_WIDTH = 0.602 / 1.164 * 1.2;

test('panels stand side by side where they can be read so, and always fit the width', () => {
  // [what, box width, window height, runs, columns]
  const cases = [
    ['a phone, a race of four', 374, 844, 4, 1],
    ['a phone, a race of two', 374, 844, 2, 1],
    ['a phone, one run', 374, 844, 1, 1],
    ['800x600, a race of four', 776, 600, 4, 2],
    ['1600x900, a race of four', 1576, 900, 4, 2],
    ['1600x900, a race of three', 1576, 900, 3, 2],
    ['just too narrow for two', 2 * 80 * CELL_WIDTH * SIDE_BY_SIDE + 13, 2000, 2, 1],
    ['just wide enough for two', 2 * 80 * CELL_WIDTH * SIDE_BY_SIDE + 14, 2000, 2, 2],
  ];
  for (const [what, width, height, runs, columns] of cases) {
    const got = panelLayout(width, height, runs, CELL_WIDTH);
    assert.strictEqual(got.columns, columns, what);
    assert.ok(got.size <= LARGEST, what);
    const used = got.columns * 80 * CELL_WIDTH * got.size + 14 * (got.columns - 1);
    assert.ok(used <= width + 1e-9, what + ': ' + used + ' of ' + width);
  }
  // Stacked, a panel is as wide as the screen, however many there are.
  assert.strictEqual(panelLayout(374, 844, 4, CELL_WIDTH).size,
    panelLayout(374, 4000, 4, CELL_WIDTH).size);
  // Side by side, all of them fit the window's height too, with whatever
  // stands above each row's pages (the notes) as well.
  for (const aside of [0, 40, 80]) {
    const wide = panelLayout(1576, 600, 4, CELL_WIDTH, aside);
    assert.ok(2 * (28 * 1.2 * wide.size + aside) <= 600 - 150 + 1e-9, 'aside ' + aside);
    const one = panelLayout(1576, 600, 1, CELL_WIDTH, aside);
    assert.ok(28 * 1.2 * one.size + aside <= 600 - 150 + 1e-9, 'one run, aside ' + aside);
  }
  // Stacked, the notes take nothing from the width.
  assert.strictEqual(panelLayout(374, 844, 4, CELL_WIDTH, 300).size, panelLayout(374, 844, 4, CELL_WIDTH).size);
});

test('the counts wrap to a width whole: a label keeps its figure, nothing is cut', () => {
  const counts = 'cmp 2894 reads 4327 stores 1244 exch 622 ck 5/622 stack 18';
  const result = 'in order, 1st  0:00:01.244';
  // [width, lines]
  const cases = [
    [80, [counts]],
    [counts.length, [counts]],
    [counts.length - 1, ['cmp 2894 reads 4327 stores 1244 exch 622 ck 5/622', 'stack 18']],
    [20, ['cmp 2894 reads 4327', 'stores 1244 exch 622', 'ck 5/622 stack 18']],
    [9, ['cmp 2894', 'reads', '4327', 'stores', '1244', 'exch 622', 'ck 5/622', 'stack 18']],
    [4, ['cmp', '2894', 'read', 's', '4327', 'stor', 'es', '1244', 'exch', '622', 'ck', '5/62',
      '2', 'stac', 'k', '18']],
  ];
  for (const [width, lines] of cases) {
    const got = wrapLine(counts, width);
    assert.deepStrictEqual(got, lines, 'at ' + width);
    for (const l of got) assert.ok(Array.from(l).length <= width, l);
    // Every character kept, only spaces made line breaks.
    assert.strictEqual(got.join('').replace(/ /g, ''), counts.replace(/ /g, ''), 'at ' + width);
  }
  // Two spaces part the result from the time; the lines of a text each wrapped.
  assert.deepStrictEqual(wrapText(counts + '\n' + result, 16),
    ['cmp 2894', 'reads 4327', 'stores 1244', 'exch 622', 'ck 5/622', 'stack 18', 'in order, 1st',
      '0:00:01.244']);
  // A figure with no label, and a line of nothing, as they are.
  assert.deepStrictEqual(wrapText('stack -\n', 0), ['s', 't', 'a', 'c', 'k', '-', '']);
  // Characters, not UTF-16 units.
  assert.deepStrictEqual(wrapLine('\u{1f600}\u{1f600}\u{1f600}', 2), ['\u{1f600}\u{1f600}', '\u{1f600}']);
});

test('a focused control keeps its own keys; the player takes the rest', () => {
  const input = (type) => ({ tagName: 'INPUT', type });
  const keys = [' ', 'Enter', 'ArrowRight', 'Home', '.', 'p'];
  // [what, target, the keys of `keys` it keeps]
  const cases = [
    ['a text field', input('text'), keys],
    ['a number field', input('number'), keys],
    ['a text area', { tagName: 'TEXTAREA' }, keys],
    ['a select', { tagName: 'SELECT' }, keys],
    ['an editable text', { tagName: 'DIV', isContentEditable: true }, keys],
    ['a slider', input('range'), ['ArrowRight', 'Home']],
    ['a check box', input('checkbox'), [' ', 'Enter']],
    ['a button', { tagName: 'BUTTON' }, [' ', 'Enter']],
    ['a link', { tagName: 'A', href: 'x.html' }, [' ', 'Enter']],
    ['a panel', { tagName: 'SECTION' }, []],
    ['the body', { tagName: 'BODY' }, []],
    ['the document', {}, []],
    ['nothing', null, []],
  ];
  for (const [what, target, kept] of cases) {
    assert.deepStrictEqual(keys.filter((k) => controlKeeps(target, k)), kept, what);
  }
});
