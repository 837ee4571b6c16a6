// The lesson page's layout and keyboard rules, apart from the DOM so that
// Node can test them: how many panels stand side by side and how large their
// cells are, how the counts wrap to a panel's width, and which keys a focused
// control keeps for itself.
'use strict';

const ravelboxLayout = (() => {
  const COLUMNS = 80;
  // A panel's lines: its page's 24 rows and about four of name, counts and
  // words, each 1.2 of the size high.
  const PANEL_LINES = 28;
  const LARGEST = 22;
  const SMALLEST = 4;
  // Below this size two panels side by side are too small to read: the
  // panels stack and the page scrolls down instead.
  const SIDE_BY_SIDE = 6;
  const GAP = 14;  // between two panels side by side, as the style has it
  const CONTROLS_HEIGHT = 150;  // the controls, legend and title above and below

  // The panels' columns and size (a cell is 1.2 of it high and `cellWidth`
  // of it wide) for a box `width` wide in a window `height` high, each row
  // of panels `aside` pixels higher than its lines (the routines' notes).
  // Side by side the panels fit the window; stacked they fit its width only.
  function panelLayout(width, height, runs, cellWidth, aside = 0) {
    const byWidth = (columns) => (width - GAP * (columns - 1)) / columns / (COLUMNS * cellWidth);
    const rows = (columns) => Math.ceil(runs / columns);
    const byHeight = (columns) =>
      (height - CONTROLS_HEIGHT - rows(columns) * aside) / rows(columns) / (PANEL_LINES * 1.2);
    const bounded = (size) => Math.max(SMALLEST, Math.min(size, LARGEST));
    if (runs === 1) return { columns: 1, size: bounded(Math.min(byWidth(1), byHeight(1))) };
    if (byWidth(2) >= SIDE_BY_SIDE) return { columns: 2, size: bounded(Math.min(byWidth(2), byHeight(2))) };
    return { columns: 1, size: bounded(byWidth(1)) };
  }

  const length = (text) => Array.from(text).length;

  // Where a line may break, best first: where a word starts with a letter
  // (a count's label keeps its figure) or at two spaces or more; then at
  // any space.
  const BREAKS = [/( {2,}| (?=[^\d\s-]))/, /( +)/];

  // One line as lines of at most `columns` characters, broken at the best
  // places that make it fit; a word longer than a line is broken where it
  // must be, so that nothing is ever cut.
  function wrapLine(line, columns, level = 0) {
    if (level === BREAKS.length) {
      const characters = Array.from(line);
      const pieces = [];
      for (let at = 0; at < characters.length; at += columns) {
        pieces.push(characters.slice(at, at + columns).join(''));
      }
      return pieces.length === 0 ? [''] : pieces;
    }
    const parts = line.split(BREAKS[level]);
    const lines = [];
    let current = parts[0];
    for (let i = 1; i < parts.length; i += 2) {
      const joined = current + parts[i] + parts[i + 1];
      if (length(joined) <= columns) {
        current = joined;
      } else {
        lines.push(current);
        current = parts[i + 1];
      }
    }
    lines.push(current);
    return lines.flatMap((l) => (length(l) <= columns ? [l] : wrapLine(l, columns, level + 1)));
  }

  // Lines of text wrapped to `columns` (one at the least).
  function wrapText(text, columns) {
    return text.split('\n').flatMap((l) => wrapLine(l, Math.max(1, columns)));
  }

  const TEXT_INPUTS = ['text', 'search', 'email', 'number', 'password', 'tel', 'url', 'date',
    'time', 'datetime-local', 'month', 'week'];
  const SLIDER_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp',
    'PageDown'];
  const PRESS_KEYS = [' ', 'Enter'];

  // Whether the focused element `target` keeps `key` for itself: a text
  // field or a select every key, a slider its arrows and ends, a button (or
  // a check box) Space and Enter. The player's keys act on everything else.
  function controlKeeps(target, key) {
    if (!target || !target.tagName) return false;
    const tag = target.tagName.toLowerCase();
    if (target.isContentEditable || tag === 'textarea' || tag === 'select') return true;
    if (tag === 'input') {
      const type = (target.type || 'text').toLowerCase();
      if (TEXT_INPUTS.includes(type)) return true;
      if (type === 'range') return SLIDER_KEYS.includes(key);
      return PRESS_KEYS.includes(key);
    }
    if (tag === 'button' || tag === 'summary' || (tag === 'a' && target.href)) {
      return PRESS_KEYS.includes(key);
    }
    return false;
  }

  return { panelLayout, wrapLine, wrapText, controlKeeps, SIDE_BY_SIDE, LARGEST };
})();

if (typeof module !== 'undefined') module.exports = ravelboxLayout;
