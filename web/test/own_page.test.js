// The learner's own page under Node: a text in code page 437, the request's
// exact bytes, the WASI calls' answers, and the module called as the page
// calls it. Where the lab embeds its code for making runs, the real module
// makes pages that must equal, byte for byte, those `ravelbox-lab html`
// writes for the same choice: one code, two places.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const own = require('../own_page.js');
const { decodeBase64, inflateRaw } = require('../player.js');
const { lab, tempDir, makePage, pageData } = require('./lesson.js');
const { fakeRemake, REQUEST_AT, CHOICES } = require('./fake_remake.js');

// Code page 437's glyphs as the page's data gives them: NUL and 0xFF blank.
const CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■';
const CP437_LOW = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
const GLYPHS = [...CP437_LOW, ...Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)),
  '⌂', ...CP437_HIGH, ' '].map((c) => c.codePointAt(0));

const bytesOf = (text) => Array.from(own.toCodePage(text, GLYPHS));

test('the glyphs fixture is the 256 of code page 437, as a page gives them', () => {
  assert.strictEqual(GLYPHS.length, 256);
  assert.strictEqual(GLYPHS[0x82], 'é'.codePointAt(0));
  assert.strictEqual(GLYPHS[0xb0], '░'.codePointAt(0));
  if (lab) assert.deepStrictEqual(GLYPHS, pageData(makePage(tempDir(), 'glyphs.html', ['quicksort'])).glyphs);
});

test('a text in code page 437: one byte a character, its glyph\'s', () => {
  const cases = [
    ['ASCII as itself', 'Az 09~', [0x41, 0x7a, 0x20, 0x30, 0x39, 0x7e]],
    ['a space its own byte, not a blank\'s', ' ', [0x20]],
    ['letters and blocks of the upper half', 'é░Ω', [0x82, 0xb0, 0xea]],
    ['a glyph of the low bytes', '☺♫⌂', [0x01, 0x0e, 0x7f]],
    ['newline, tab and return kept as controls', 'a\nb\tc\rd', [0x61, 10, 0x62, 9, 0x63, 13, 0x64]],
    ['a character with none a question mark', 'a€b', [0x61, 0x3f, 0x62]],
    ['a character past the BMP one question mark', 'x\u{1f600}y', [0x78, 0x3f, 0x79]],
    ['nothing for nothing', '', []],
  ];
  for (const [what, text, bytes] of cases) assert.deepStrictEqual(bytesOf(text), bytes, what);
});

const DATA = {
  pace: 'program', slow: '2', glyphs: GLYPHS,
  runs: [{ code_name: 'quicksort' }, { code_name: 'bubble_sort' }],
};
const text = (bytes) => Buffer.from(bytes).toString('latin1');

test('a request: every line, in the panels\' order, a text last with its bytes', () => {
  const cases = [
    ['a shape', { shape: 'nearly-sorted', page: 1, seed: 3, filter: 'none', count: 200, text: null },
      'routines quicksort bubble_sort\ncount 200\npace program\nslow 2\nfilter none\n' +
      'shape nearly-sorted\npage 1\nseed 3\n'],
    ['a random page', { shape: 'random', page: 4, seed: 1, filter: 'uppercase', count: 300, text: null },
      'routines quicksort bubble_sort\ncount 300\npace program\nslow 2\nfilter uppercase\n' +
      'shape random\npage 4\nseed 1\n'],
    // A text is read as a file is: the shape random whatever was chosen.
    ['a text', { shape: 'ascending', page: 7, seed: 9, filter: 'none', count: 1920, text: 'é\nab░' },
      'routines quicksort bubble_sort\ncount 1920\npace program\nslow 2\nfilter none\n' +
      'shape random\npage 7\nseed 9\ntext 5\n\x82\nab\xb0'],
    // N counts the bytes sent, a character past the BMP one '?'.
    ['a text past the BMP', { shape: 'random', page: 1, seed: 1, filter: 'none', count: 2, text: 'x\u{1f600}' },
      'routines quicksort bubble_sort\ncount 2\npace program\nslow 2\nfilter none\n' +
      'shape random\npage 1\nseed 1\ntext 2\nx?'],
    ['an empty text still a text', { shape: 'random', page: 1, seed: 1, filter: 'none', count: 2, text: '' },
      'routines quicksort bubble_sort\ncount 2\npace program\nslow 2\nfilter none\n' +
      'shape random\npage 1\nseed 1\ntext 0\n'],
  ];
  for (const [what, choice, want] of cases) {
    const request = own.requestOf(DATA, choice);
    assert.ok(request instanceof Uint8Array, what);
    assert.strictEqual(text(request), want, what);
  }
});

test('the WASI shim: fd_write says all written, proc_exit throws, the rest ENOSYS', () => {
  const memory = new WebAssembly.Memory({ initial: 1 });
  const imports = ['fd_write', 'proc_exit', 'environ_get', 'clock_time_get']
    .map((name) => ({ module: 'wasi_snapshot_preview1', name, kind: 'function' }));
  imports.push({ module: 'env', name: 'other', kind: 'function' });
  const shim = own.wasiShim(imports, () => memory);
  assert.deepStrictEqual(Object.keys(shim), ['wasi_snapshot_preview1']);
  assert.deepStrictEqual(Object.keys(shim.wasi_snapshot_preview1).sort(),
    ['clock_time_get', 'environ_get', 'fd_write', 'proc_exit']);
  const view = new DataView(memory.buffer);
  // Two iovecs at 100: 7 bytes at 200, 5 at 300; *nwritten at 64.
  [[200, 7], [300, 5]].forEach(([at, length], i) => {
    view.setUint32(100 + 8 * i, at, true);
    view.setUint32(104 + 8 * i, length, true);
  });
  view.setUint32(64, 0xdeadbeef, true);
  assert.strictEqual(shim.wasi_snapshot_preview1.fd_write(2, 100, 2, 64), 0);
  assert.strictEqual(view.getUint32(64, true), 12);
  assert.strictEqual(shim.wasi_snapshot_preview1.fd_write(1, 100, 0, 64), 0);
  assert.strictEqual(view.getUint32(64, true), 0);
  assert.throws(() => shim.wasi_snapshot_preview1.proc_exit(3), /exited with 3/);
  assert.strictEqual(shim.wasi_snapshot_preview1.environ_get(0, 0), 52);
  assert.strictEqual(shim.wasi_snapshot_preview1.clock_time_get(0, 0n, 0), 52);
});

test('a module called as the page calls it: started once, its buffer filled, its answer read', async () => {
  const answer = '{"source":"shape ascending","x":"é░"}';
  for (const refused of [false, true]) {
    const exports = await own.instantiate(fakeRemake([...Buffer.from(answer)], refused));
    const request = own.requestOf(DATA, { shape: 'random', page: 2, seed: 1, filter: 'none', count: 9,
      text: 'é' });
    // The fake refuses unless _initialize ran and fd_write said all of "hello" was written.
    assert.deepStrictEqual(own.remakeWith(exports, request), { done: !refused, text: answer });
    const kept = new Uint8Array(exports.memory.buffer, REQUEST_AT, request.length);
    assert.deepStrictEqual(Array.from(kept), Array.from(request));
  }
});

test('the module read lazily: the page\'s code once, a failure tried again', async () => {
  const bytes = fakeRemake([...Buffer.from('{}')]);
  let inflated = 0;
  let fail = true;
  const module = own.lazyModule({ text: 'code', bytes: bytes.length }, async () => {
    ++inflated;
    if (fail) throw new Error('no');
    return bytes;
  });
  assert.strictEqual(inflated, 0, 'nothing read before it is asked for');
  await assert.rejects(module.get(), /no/);
  fail = false;
  const first = await module.get();
  assert.strictEqual(await module.get(), first);
  assert.strictEqual(inflated, 2);
  const short = own.lazyModule({ text: 'code', bytes: bytes.length + 1 }, async () => bytes);
  await assert.rejects(short.get(), /cut short/);
});

test('choices whole enough for the form, and damaged ones the form is not built on', () => {
  assert.strictEqual(own.choicesWhole(CHOICES), true);
  // The lab's random pages go further than the page's own.
  assert.strictEqual(own.choicesWhole({ ...CHOICES, most_page: 10000, page: 1000000 }), true);
  const damaged = [
    ['none at all', null],
    ['no filters', { ...CHOICES, filters: [] }],
    ['a shape without help', { ...CHOICES, shapes: [{ name: 'random' }] }],
    ['a count past the most', { ...CHOICES, count: 1921 }],
    ['a count under the least', { ...CHOICES, count: 1 }],
    ['no least count', { ...CHOICES, least_count: undefined }],
    ['a page of none', { ...CHOICES, page: 0 }],
    ['a seed past 32 bits', { ...CHOICES, seed: 2 ** 32 }],
    ['a count not a number', { ...CHOICES, count: '300' }],
  ];
  for (const [what, choices] of damaged) assert.strictEqual(own.choicesWhole(choices), false, what);
});

// The page's code for making runs, where the lab embeds it.
function remakeCode(file) {
  const html = fs.readFileSync(file, 'utf8');
  const m = html.match(/<script type="application\/octet-stream" id="remake-code" data-bytes="(\d+)">([^<]*)<\/script>/);
  return m ? { bytes: Number(m[1]), text: m[2].trim() } : null;
}
const dataText = (file) => fs.readFileSync(file, 'utf8')
  .match(/<script type="application\/json" id="lesson-data">([\s\S]*?)<\/script>/)[1];

const dir = lab ? tempDir() : null;
const routines = ['quicksort', 'bubble_sort'];
const first = lab ? makePage(dir, 'first.html', routines) : null;
const code = first ? remakeCode(first) : null;
const noModule = !lab ? 'RAVELBOX_LAB names no lab' :
  !code ? 'the lab embeds no code for making runs (built without the WebAssembly)' : false;
test('the real module makes the very page the lab writes for a shape and a random page, ' +
  'and refuses an unknown routine in a sentence',
  { skip: noModule }, async () => {
    const exports = await own.instantiate(await inflateRaw(decodeBase64(code.text), code.bytes));
    const data = JSON.parse(dataText(first));
    const cases = [
      [{ shape: 'nearly-sorted', page: 1, seed: 3, filter: 'none', count: 200, text: null },
        ['--shape', 'nearly-sorted', '--seed', '3', '--count', '200']],
      [{ shape: 'random', page: 4, seed: 1, filter: 'none', count: 300, text: null },
        ['--page', '4', '--count', '300']],
    ];
    for (const [choice, args] of cases) {
      const answer = own.remakeWith(exports, own.requestOf(data, choice));
      assert.ok(answer.done, answer.text);
      const want = dataText(makePage(dir, 'want.html', [...routines, ...args]));
      assert.strictEqual(answer.text, want, args.join(' '));
    }
    // A routine the module does not know: refused, in a sentence.
    const unknown = { ...data, runs: [{ code_name: 'no_such_sort' }] };
    const refused = own.remakeWith(exports, own.requestOf(unknown,
      { shape: 'random', page: 1, seed: 1, filter: 'none', count: 300, text: null }));
    assert.strictEqual(refused.done, false);
    assert.match(refused.text, /^[^{\s][^\n]*\S$/, 'one line of words, not data');
    // And the page that holds the code says what it was made from.
    const c = data.choices;
    assert.ok(c.filters.includes(c.filter));
    assert.ok(c.shapes.some((s) => s.name === c.shape && typeof s.help === 'string'));
    assert.deepStrictEqual([c.count, c.text], [data.count, false]);
  });

// Every routine made by the module, which clang built for the page, and by
// the lab, which g++ built: the same data byte for byte, so no routine's
// operations hang on the order in which a compiler evaluates the two sides
// of a comparison (g++ takes the right one first, clang the left).
const everyRoutine = ['radix_exchange', 'quicksort', 'quicker_quicksort', 'median_of_3_quicksort',
  'singleton_sort', 'heap_sort', 'treesort_3', 'shell_sort_1', 'shell_sort_2', 'simple_sifting',
  'straight_insertion', 'shuttle_sort', 'bubble_sort', 'your_sort'];
test('every routine, made by the module and by the lab, on a random and a shaped page: the same data',
  { skip: noModule }, async () => {
    const exports = await own.instantiate(await inflateRaw(decodeBase64(code.text), code.bytes));
    const pages = [
      [{ shape: 'random', page: 2, seed: 1, filter: 'none', count: 400, text: null },
        ['--page', '2', '--count', '400']],
      [{ shape: 'nearly-sorted', page: 1, seed: 5, filter: 'none', count: 400, text: null },
        ['--shape', 'nearly-sorted', '--seed', '5', '--count', '400']],
    ];
    for (let k = 0; k < everyRoutine.length; k += 4) {
      const race = everyRoutine.slice(k, k + 4);
      for (const [choice, args] of pages) {
        const want = dataText(makePage(dir, 'race.html', [...race, '--pace', 'operations', ...args]));
        const data = JSON.parse(want);
        const answer = own.remakeWith(exports, own.requestOf(data, choice));
        assert.ok(answer.done, answer.text);
        assert.ok(answer.text === want, race.join(' ') + ' ' + args.join(' ') + ': the module\'s data differs');
      }
    }
  });
