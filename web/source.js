// The routine's code beside its panel: the header the lab carries for each
// run (data.codes, one per routine), one element a line, and the line that
// made the operation just shown lit. From frame to frame only a bar behind
// the lines moves (a transform, which the compositor does alone), the lit
// line's class changes (no style of the pane's own hangs on it) and, now
// and then, the pane's own box scrolls: a race at full speed lays out and
// paints nothing more.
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
    // It follows the player's position by itself: no stop of Tab's of its own.
    box.tabIndex = -1;
    const bar = doc.createElement('div');
    bar.className = 'source-bar';
    bar.setAttribute('aria-hidden', 'true');
    bar.hidden = true;  // until a line is lit
    box.appendChild(bar);
    const lines = linesOf(code.text).map((text, i) => {
      const line = doc.createElement('span');
      line.className = 'source-line';
      line.dataset.line = String(i + 1);
      line.textContent = String(i + 1).padStart(3) + '  ' + text + '\n';
      box.appendChild(line);
      return line;
    });
    root.appendChild(box);
    return { root, box, bar, lines, lit: 0, metrics: null };
  }

  // The box's height and a line's, read once (reading them makes the
  // browser lay the page out): again after a resize or once shown.
  function measure(pane) {
    const box = pane.box;
    const lines = pane.lines;
    if (box.clientHeight === 0 || lines.length === 0) {
      pane.metrics = null;
      return;
    }
    const first = lines[0].offsetTop;
    const last = lines[lines.length - 1];
    const line = lines.length > 1 ? (last.offsetTop - first) / (lines.length - 1) : last.offsetHeight;
    pane.metrics = { height: box.clientHeight, first, line, scrolled: box.scrollTop };
    pane.bar.style.height = line + 'px';
  }

  // Lights line `line` (from 1; 0: none) and, while the pane is shown,
  // scrolls the pane's own box, never the page, so that the line stands in
  // its middle.
  function light(pane, line) {
    if (line === pane.lit) return;
    const old = pane.lines[pane.lit - 1];
    if (old) old.classList.remove('lit');
    pane.lit = line;
    const now = pane.lines[line - 1];
    if (now) now.classList.add('lit');
    if (!pane.root.hidden) scroll(pane);
  }

  // The bar onto the lit line; the box scrolled only when the line is not
  // already well within it: a box scrolled at every frame of a race would
  // be drawn again at every frame.
  function scroll(pane) {
    pane.bar.hidden = pane.lit === 0;
    if (pane.lit === 0) return;
    if (!pane.metrics) measure(pane);
    const m = pane.metrics;
    if (!m) return;
    pane.bar.style.transform = 'translateY(' + (m.first + (pane.lit - 1) * m.line).toFixed(2) + 'px)';
    const top = (pane.lit - 2) * m.line;
    const bottom = (pane.lit + 1) * m.line;
    if (top >= m.scrolled && bottom <= m.scrolled + m.height) return;
    m.scrolled = Math.max(0, Math.round((pane.lit - 0.5) * m.line - m.height / 2));
    pane.box.scrollTop = m.scrolled;
  }

  // Shown or hidden; once shown again, the lit line scrolled into its box.
  function show(pane, shown) {
    if (pane.root.hidden === !shown) return;
    pane.root.hidden = !shown;
    pane.metrics = null;
    if (shown) scroll(pane);
  }

  return { linesOf, litLine, makePane, measure, light, show };
})();
if (typeof module !== 'undefined') module.exports = ravelboxSource;
