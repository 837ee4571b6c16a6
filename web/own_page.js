// The learner's own page: a typed text or a chosen shape, and the page's
// runs made again from it in the browser, by the lab's own routines and
// counting compiled to WebAssembly (the page's #remake-code, deflated). The
// module is a WASI reactor: a request of lines "name value" in, the new
// page's data (the JSON #lesson-data holds) or one refusing sentence out.
// It is read and compiled only when the learner first asks, so that opening
// the page costs nothing more.
'use strict';

const ravelboxOwnPage = (() => {
  // The characters a text keeps as the control bytes they are.
  const KEPT = new Map([['\n', 10], ['\t', 9], ['\r', 13]]);
  const UNKNOWN = 0x3f;  // '?'
  // WASI's errno for a call the page does not give.
  const ENOSYS = 52;

  // A code point's byte: the lowest whose glyph it is, but a character
  // that is its own byte's glyph (a space) that byte, not a blank's.
  function byteMap(glyphs) {
    const bytes = new Map();
    for (let b = 255; b >= 0; --b) bytes.set(glyphs[b], b);
    for (let b = 0; b < 256; ++b) if (glyphs[b] === b) bytes.set(b, b);
    return bytes;
  }

  // The text in code page 437, one byte a character; a character with no
  // byte becomes '?'.
  function toCodePage(text, glyphs) {
    const bytes = byteMap(glyphs);
    const out = [];
    for (const c of text) {
      const kept = KEPT.get(c);
      const b = kept !== undefined ? kept : bytes.get(c.codePointAt(0));
      out.push(b !== undefined ? b : UNKNOWN);
    }
    return Uint8Array.from(out);
  }

  // The request's bytes: each line "name value", every one given; for a
  // text, last, "text N" and its N bytes (the shape then random).
  function requestOf(data, choice) {
    const text = choice.text === null || choice.text === undefined ? null :
      toCodePage(choice.text, data.glyphs);
    const lines = [
      ['routines', data.runs.map((r) => r.code_name).join(' ')],
      ['count', choice.count],
      ['pace', data.pace],
      ['slow', data.slow],
      ['filter', choice.filter],
      ['shape', text ? 'random' : choice.shape],
      ['page', choice.page],
      ['seed', choice.seed],
    ];
    if (text) lines.push(['text', text.length]);
    const head = new TextEncoder().encode(lines.map(([name, value]) => name + ' ' + value + '\n')
      .join(''));
    if (!text) return head;
    const out = new Uint8Array(head.length + text.length);
    out.set(head);
    out.set(text, head.length);
    return out;
  }

  // The few WASI calls a reactor asks for: output discarded (but said
  // written, so that the C library goes on), an exit thrown, the rest
  // answered "not here". `memoryOf()` gives the instance's memory.
  function wasiShim(imports, memoryOf) {
    const calls = {};
    for (const { module, name, kind } of imports) {
      if (module !== 'wasi_snapshot_preview1' || kind !== 'function') continue;
      calls[name] = () => ENOSYS;
    }
    if (calls.fd_write) {
      calls.fd_write = (fd, iovs, count, written) => {
        const view = new DataView(memoryOf().buffer);
        let total = 0;
        for (let i = 0; i < count; ++i) total += view.getUint32(iovs + 8 * i + 4, true);
        view.setUint32(written, total, true);
        return 0;
      };
    }
    if (calls.proc_exit) {
      calls.proc_exit = (code) => { throw new Error('the code for making runs exited with ' + code); };
    }
    return { wasi_snapshot_preview1: calls };
  }

  // The module instantiated from its bytes, started once as a reactor is.
  async function instantiate(bytes) {
    const module = await WebAssembly.compile(bytes);
    let memory = null;
    const imports = wasiShim(WebAssembly.Module.imports(module), () => memory);
    const instance = await WebAssembly.instantiate(module, imports);
    memory = instance.exports.memory;
    if (typeof instance.exports._initialize === 'function') instance.exports._initialize();
    return instance.exports;
  }

  // One remake: the request into the module's buffer, run, and its answer:
  // { done, text }, the new page's JSON when done, else the sentence why not.
  function remakeWith(exports, request) {
    const at = exports.remake_request(request.length);
    new Uint8Array(exports.memory.buffer, at, request.length).set(request);
    const refused = exports.remake_run() !== 0;
    const from = exports.remake_result();
    const size = exports.remake_result_size();
    const text = new TextDecoder('utf-8').decode(new Uint8Array(exports.memory.buffer, from, size));
    return { done: !refused, text };
  }

  // The module's code as the page holds it: null where it holds none.
  function codeOf(document) {
    if (document.getElementById('own-page-absent')) return null;
    const script = document.getElementById('remake-code');
    if (!script) return null;
    return { text: script.textContent.trim(), bytes: Number(script.dataset.bytes) };
  }

  // The module, read and compiled on the first call only; a failure is
  // forgotten, so that the next call tries again.
  function lazyModule(code, inflate) {
    let pending = null;
    return {
      get() {
        if (!pending) {
          pending = inflate(code.text, code.bytes).then((bytes) => {
            if (bytes.length !== code.bytes) throw new Error('its code is cut short');
            return instantiate(bytes);
          });
          pending.catch(() => { pending = null; });
        }
        return pending;
      },
      forget() { pending = null; },
    };
  }

  // The form's words.
  const WORDS = {
    title: 'Your own page',
    why: 'Type a line of text, or choose a shape, and the routines above run again on it, ' +
      'here in the page.',
    from: 'The page is made from',
    text: 'your text',
    textHelp: 'the characters you type, read as a file is, through the filter',
    textLabel: 'Your text',
    page: 'Random page',
    seed: 'Seed',
    filter: 'Filter',
    count: 'Cells',
    make: 'Make the runs again',
    back: 'Back to the page of this file',
    making: 'Making the runs\u2026',
  };
  const MOST_SEED = 4294967295;

  const made = (document, tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };

  // A labelled field: its label's words above the control.
  function field(document, words, control, id) {
    const label = made(document, 'label', 'own-field');
    label.htmlFor = id;
    control.id = id;
    label.appendChild(made(document, 'span', 'own-label', words));
    label.appendChild(control);
    return label;
  }

  function numberInput(document, low, high) {
    const input = made(document, 'input', 'own-number');
    input.type = 'number';
    input.min = String(low);
    input.max = String(high);
    input.step = '1';
    input.inputMode = 'numeric';
    return input;
  }

  // One choice of what the page is made from: a radio button named by its
  // label, its help as its description.
  function fromChoice(document, name, help, k) {
    const box = made(document, 'div', 'own-choice');
    const radio = made(document, 'input');
    radio.type = 'radio';
    radio.name = 'own-from';
    radio.id = 'own-from-' + k;
    const label = made(document, 'label', 'own-name', name);
    label.htmlFor = radio.id;
    const description = made(document, 'span', 'own-help', help);
    description.id = radio.id + '-help';
    radio.setAttribute('aria-describedby', description.id);
    box.append(radio, label, description);
    return { box, radio };
  }

  // The form's controls, built into `section`: each shape and the text to
  // choose from, the text, the numbers, the filter, the buttons, the status.
  function controlsOf(document, section, choices) {
    const form = made(document, 'form', 'own-form');
    form.noValidate = true;  // its own sentences say what is wrong
    const set = made(document, 'fieldset', 'own-from');
    set.appendChild(made(document, 'legend', '', WORDS.from));
    const from = choices.shapes.map((s, k) => ({ ...fromChoice(document, s.name, s.help, k), shape: s }));
    from.push({ ...fromChoice(document, WORDS.text, WORDS.textHelp, from.length), shape: null });
    for (const f of from) set.appendChild(f.box);
    form.appendChild(set);
    const text = made(document, 'textarea', 'own-text');
    text.rows = 3;
    text.spellcheck = false;
    form.appendChild(field(document, WORDS.textLabel, text, 'own-text'));
    const numbers = made(document, 'div', 'own-numbers');
    const page = numberInput(document, 1, choices.most_page);
    const seed = numberInput(document, 0, MOST_SEED);
    const count = numberInput(document, choices.least_count, choices.most_count);
    const filter = made(document, 'select', 'own-filter');
    for (const name of choices.filters) filter.appendChild(made(document, 'option', '', name));
    numbers.appendChild(field(document, WORDS.page + ' (1 to ' + choices.most_page + ')', page, 'own-page-number'));
    numbers.appendChild(field(document, WORDS.seed, seed, 'own-seed'));
    numbers.appendChild(field(document, WORDS.filter, filter, 'own-filter'));
    numbers.appendChild(field(document, WORDS.count + ' (' + choices.least_count + ' to ' + choices.most_count + ')', count, 'own-count'));
    form.appendChild(numbers);
    const actions = made(document, 'div', 'own-actions');
    const make = made(document, 'button', 'own-make', WORDS.make);
    make.type = 'submit';
    const back = made(document, 'button', 'own-back', WORDS.back);
    back.type = 'button';
    back.hidden = true;
    actions.appendChild(make);
    actions.appendChild(back);
    form.appendChild(actions);
    const status = made(document, 'p', 'own-status');
    form.appendChild(status);
    section.appendChild(form);
    return { form, from, text, page, seed, filter, count, make, back, status };
  }

  // The controls at a page's choices: what it was made from and its numbers.
  function setControls(c, choices) {
    const chosen = choices.text ? c.from[c.from.length - 1] :
      c.from.find((f) => f.shape && f.shape.name === choices.shape) || c.from[0];
    chosen.radio.checked = true;
    c.page.value = String(choices.page);
    c.seed.value = String(choices.seed);
    c.filter.value = choices.filter;
    c.count.value = String(choices.count);
    enableFor(c);
  }

  // Only the fields the choice reads: the text for a text, the page's
  // number for random pages, the seed for a seeded shape, the filter for
  // random pages and text.
  function enableFor(c) {
    const shape = chosenOf(c).shape;
    c.text.disabled = shape !== null;
    c.page.disabled = !shape || shape.name !== 'random';
    c.seed.disabled = !shape || !shape.seeded;
    c.filter.disabled = !!shape && shape.name !== 'random';
  }

  function chosenOf(c) {
    return c.from.find((f) => f.radio.checked) || c.from[0];
  }

  // A whole number from `low` to `high` in a field, or null.
  function wholeIn(input) {
    const v = input.value.trim();
    const n = Number(v);
    return /^\d+$/.test(v) && n >= Number(input.min) && n <= Number(input.max) ? n : null;
  }

  // The choice the form says, or { wrong: sentence, at: the field }.
  function choiceOf(c) {
    const shape = chosenOf(c).shape;
    const numbers = [[c.count, WORDS.count], [c.page, WORDS.page], [c.seed, WORDS.seed]];
    for (const [input, name] of numbers) {
      if (input.disabled || wholeIn(input) !== null) continue;
      return { wrong: name + ' takes a whole number from ' + input.min + ' to ' + input.max + '.', at: input };
    }
    return {
      shape: shape ? shape.name : 'random',
      text: shape ? null : c.text.value,
      // A field the choice does not read still says a number the request
      // takes: its own where it is one, else its least.
      page: wholeIn(c.page) ?? Number(c.page.min),
      seed: wholeIn(c.seed) ?? Number(c.seed.min),
      filter: c.filter.value,
      count: wholeIn(c.count),
    };
  }

  // Choices whole enough to build the form on: a page whose choices are
  // damaged plays on without it.
  function choicesWhole(c) {
    const whole = (n, low, high) => Number.isSafeInteger(n) && n >= low && n <= high;
    return typeof c === 'object' && c !== null && Array.isArray(c.filters) &&
      c.filters.length > 0 && c.filters.every((f) => typeof f === 'string') &&
      Array.isArray(c.shapes) && c.shapes.length > 0 &&
      c.shapes.every((s) => s && typeof s.name === 'string' && typeof s.help === 'string') &&
      whole(c.most_page, 1, Number.MAX_SAFE_INTEGER) && whole(c.most_count, 1, 1 << 20) &&
      whole(c.least_count, 1, c.most_count) &&
      // The file's own page may lie past those the page makes (the lab's go
      // further): the form starts at it and says so if it is asked for.
      whole(c.page, 1, Number.MAX_SAFE_INTEGER) && whole(c.seed, 0, MOST_SEED) &&
      whole(c.count, c.least_count, c.most_count);
  }

  // One frame to show the status before the module holds the tab.
  const painted = () => new Promise((resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 0)));

  // The form and its work: `hooks.data`, the file's own page; `inflate`,
  // the module's text to its bytes; `play(data)`, the player on new data
  // (rejecting with a sentence where it cannot, the old page playing on);
  // `announce(text)`, the player's polite words.
  function build(document, hooks) {
    const code = codeOf(document);
    const choices = hooks.data.choices;
    if (!code || !choicesWhole(choices)) return null;
    const section = made(document, 'section', 'own-page');
    section.id = 'own-page';
    section.setAttribute('aria-labelledby', 'own-page-title');
    const title = made(document, 'h2', '', WORDS.title);
    title.id = 'own-page-title';
    section.appendChild(title);
    section.appendChild(made(document, 'p', 'own-why', WORDS.why));
    const c = controlsOf(document, section, choices);
    setControls(c, choices);
    for (const f of c.from) f.radio.addEventListener('change', () => enableFor(c));
    const figures = document.getElementById('figures');
    const player = document.getElementById('player');
    if (figures) figures.before(section);
    else player.after(section);
    const note = made(document, 'p', 'own-figures-note',
      'The table and the plot below are of ' + hooks.data.source + ', the page this file was made with.');
    note.hidden = true;
    if (figures) figures.prepend(note);
    const module = lazyModule(code, hooks.inflate);
    let busy = false;
    const say = (text) => {
      c.status.textContent = text;
      hooks.announce(text);
    };
    // Plays `data`; the status says what plays, or why it cannot.
    const playing = async (data, remade) => {
      await hooks.play(data);
      note.hidden = !remade;
      c.back.hidden = !remade;
      say('The runs now play ' + data.source + ', ' + data.count + ' cells.');
    };
    const remake = async () => {
      const choice = choiceOf(c);
      if (choice.wrong) {
        say(choice.wrong);
        choice.at.focus();
        return;
      }
      say(WORDS.making);
      await painted();
      let answer;
      try {
        answer = remakeWith(await module.get(), requestOf(hooks.data, choice));
      } catch (e) {
        // A trap may leave the instance half done: the next remake starts anew.
        module.forget();
        return say('The runs could not be made again here: ' + (e && e.message) + '.');
      }
      if (!answer.done) return say(answer.text);
      let data;
      try {
        data = JSON.parse(answer.text);
      } catch (e) {
        return say('The runs made again are damaged: their data is not JSON.');
      }
      await playing(data, true);
    };
    const once = (work) => async () => {
      if (busy) return;
      busy = true;
      c.form.setAttribute('aria-busy', 'true');
      try {
        await work();
      } catch (e) {
        say(String(e && e.message));
      } finally {
        busy = false;
        c.form.removeAttribute('aria-busy');
      }
    };
    c.form.addEventListener('submit', (e) => {
      e.preventDefault();
      once(remake)();
    });
    c.back.addEventListener('click', once(async () => {
      c.make.focus();
      setControls(c, choices);
      await playing(hooks.data, false);
    }));
    return section;
  }

  return {
    toCodePage, requestOf, wasiShim, instantiate, remakeWith, codeOf, lazyModule, choicesWhole, build,
  };
})();
if (typeof module !== 'undefined') module.exports = ravelboxOwnPage;
