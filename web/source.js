// The routine's code beside its panel: the header the lab carries for each
// run (data.codes, one per routine), one element a line, and the line that
// made the operation just shown lit. Only the lit line's class and the
// pane's own scroll change from frame to frame, so that a race at full
// speed costs no layout of the page.
'use strict';

const ravelboxSource = (() => {
  // The lines of a text, without a last empty one after its final line end.
  function linesOf(text) {
    const lines = text.split('\n');
    if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  // The line shown for a state: that of its last operation (0: none yet).
  function litLine(state) {
    return state && state.last ? state.last.line : 0;
  }

  // A pane for `code` ({file, text}): its file's name, then a numbered
  // element for each line, in a box of its own that scrolls.
  function makePane(doc, code) {
    const root = doc.createElement('div');
    root.className = 'source-pane';
    const file = doc.createElement('div');
    file.className = 'source-file';
    file.textContent = code.file;
    root.appendChild(file);
    const box = doc.createElement('pre');
    box.className = 'source-code';
    box.setAttribute('aria-label', code.file);
    const lines = linesOf(code.text).map((text, i) => {
      const line = doc.createElement('span');
      line.className = 'source-line';
      line.dataset.line = String(i + 1);
      line.textContent = String(i + 1).padStart(3) + '  ' + text + '\n';
      box.appendChild(line);
      return line;
    });
    root.appendChild(box);
    return { root, box, lines, lit: 0, metrics: null };
  }

  // The box's height and a line's, read once (reading them makes the
  // browser lay the page out): again after a resize or once shown.
  function measure(pane) {
    const box = pane.box;
    pane.metrics = box.clientHeight === 0 ? null :
      { height: box.clientHeight, line: box.scrollHeight / Math.max(1, pane.lines.length) };
  }

  // Lights line `line` (from 1; 0: none) and scrolls the pane's own box,
  // never the page, so that it stands in the middle of the box.
  function light(pane, line) {
    if (line === pane.lit) return;
    const old = pane.lines[pane.lit - 1];
    if (old) old.classList.remove('lit');
    pane.lit = line;
    const now = pane.lines[line - 1];
    if (!now) return;
    now.classList.add('lit');
    if (!pane.metrics) measure(pane);
    const m = pane.metrics;
    if (!m) return;  // hidden: scrolled once shown
    pane.box.scrollTop = Math.max(0, (line - 0.5) * m.line - m.height / 2);
  }

  // Shown or hidden; once shown again, the lit line scrolled into the box.
  function show(pane, shown) {
    if (pane.root.hidden === !shown) return;
    pane.root.hidden = !shown;
    if (shown) {
      pane.metrics = null;
      const line = pane.lit;
      pane.lit = 0;
      light(pane, line);
    }
  }

  return { linesOf, litLine, makePane, measure, light, show };
})();
if (typeof module !== 'undefined') module.exports = ravelboxSource;
