// What each routine does and costs, above its panel: the lab's note of the
// routine (src/lab/run/routine_notes.cpp), carried in each run's data as
// "notes", and the figures compare measured on this page. A run without a
// note (a user's own routine) shows nothing. Also the colour menu's words
// for an attribute, which the words of an operation use.
'use strict';

const ravelboxNotes = (() => {
  // "black on white", as the lab's attribute_words says it; `colours` the
  // sixteen names of the colour menu.
  function attributeWords(colours, attribute) {
    const words = colours[attribute & 15] + ' on ' + colours[attribute >> 4 & 7];
    return attribute & 0x80 ? words + ', blinking' : words;
  }

  const isCost = (c) => Array.isArray(c) && c.length === 3 && c.every((x) => typeof x === 'string');

  // The note of a run, or null where it has none or it is not whole.
  function noteOf(info) {
    const n = info && info.notes;
    if (typeof n !== 'object' || n === null) return null;
    const texts = [n.source, n.seen, n.moved, n.why];
    if (!texts.every((t) => typeof t === 'string') || !isCost(n.comparisons) || !isCost(n.moves)) {
      return null;
    }
    return n;
  }

  // compare's figures of the run, each named as compare's legend names it:
  // [legend word, figure]; the stack a dash for a routine that keeps none.
  function measured(info, view) {
    return (Array.isArray(view.measured) ? view.measured : []).map(([name, legend]) => {
      const n = info[name];
      return [legend, name === 'stack' && n < 0 ? '-' : String(n)];
    });
  }

  // The note as plain lines, as a screen reader or a test reads it.
  function notesText(info, view) {
    const n = noteOf(info);
    if (!n) return [];
    return [
      info.name + '. ' + n.source,
      'What you see: ' + n.seen,
      'Comparisons (best / average / worst): ' + n.comparisons.join(' / '),
      'Moves, ' + n.moved + ': ' + n.moves.join(' / '),
      'Why: ' + n.why,
      'On this page, as compare counts: ' +
        measured(info, view).map(([legend, figure]) => legend + ' ' + figure).join(', '),
    ];
  }

  function element(doc, tag, className, text) {
    const e = doc.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function row(doc, cellTag, texts) {
    const tr = doc.createElement('tr');
    texts.forEach((t, i) => {
      const cell = element(doc, i === 0 && cellTag === 'td' ? 'th' : cellTag, '', t);
      if (cellTag === 'th') cell.scope = 'col';
      else if (i === 0) cell.scope = 'row';
      tr.appendChild(cell);
    });
    return tr;
  }

  // The block: the source under the panel's name, what you see, the costs
  // beside what compare measured on this page, and why. Open at first; a
  // class that knows it by heart folds it away for larger pages.
  function notesBlock(doc, info, view) {
    const n = noteOf(info);
    if (!n) return null;
    const block = element(doc, 'details', 'notes');
    block.open = true;
    const title = element(doc, 'summary', 'notes-title', 'What it shows and costs');
    title.setAttribute('aria-label', 'What ' + info.name + ' shows and costs');
    block.appendChild(title);
    block.appendChild(element(doc, 'p', 'notes-source', n.source));
    const seen = element(doc, 'p', 'notes-seen');
    seen.appendChild(element(doc, 'strong', '', 'What you see: '));
    seen.appendChild(doc.createTextNode(n.seen));
    block.appendChild(seen);
    const costs = element(doc, 'table', 'notes-costs');
    costs.appendChild(element(doc, 'caption', '', 'What it costs on n cells (~ a leading term)'));
    costs.appendChild(row(doc, 'th', ['', 'at best', 'on average', 'at worst']));
    costs.appendChild(row(doc, 'td', ['comparisons', ...n.comparisons]));
    costs.appendChild(row(doc, 'td', ['moves: ' + n.moved, ...n.moves]));
    const side = element(doc, 'div', 'notes-figures');
    side.appendChild(costs);
    const figures = element(doc, 'table', 'notes-measured');
    figures.appendChild(element(doc, 'caption', '', 'On this page, as compare counts'));
    const counts = measured(info, view);
    figures.appendChild(row(doc, 'th', counts.map(([legend]) => legend)));
    const values = doc.createElement('tr');
    for (const [, figure] of counts) values.appendChild(element(doc, 'td', '', figure));
    figures.appendChild(values);
    side.appendChild(figures);
    block.appendChild(side);
    block.appendChild(element(doc, 'p', 'notes-why', 'Why: ' + n.why));
    return block;
  }

  // Puts a run's block in its panel, above the page (`before`).
  function place(panel, before, info, view) {
    const block = notesBlock(panel.ownerDocument, info, view);
    if (block) panel.insertBefore(block, before);
    return block;
  }

  // Folding or opening one block does the same to all (`blocks`), so that
  // the pages of a race stay level and folding them all makes them larger;
  // then `changed()`, once.
  function together(blocks, changed) {
    let following = 0;  // the blocks still to follow the one toggled
    for (const block of blocks) {
      block.addEventListener('toggle', () => {
        const others = blocks.filter((b) => b.open !== block.open);
        for (const b of others) b.open = block.open;
        following = others.length > 0 ? others.length : Math.max(0, following - 1);
        if (following === 0) changed();
      });
    }
  }

  return { attributeWords, noteOf, notesText, notesBlock, place, together };
})();
if (typeof module !== 'undefined') module.exports = ravelboxNotes;
