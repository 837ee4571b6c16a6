// Predict the next move, in the lesson page: paused, the page asks which
// cells the focused routine will exchange (or store) next; the learner picks
// them with a cursor (arrows and Enter) or a click, the answer is graded from
// the recorded run, the true move is played and marked, and a score is kept.
// The words, the colours, the keys and which operations are moves come from
// the lab's data (`view.predict`); the rules are the lab's own
// (src/lab/view/predict.cpp, watch_model.cpp: predict_act), held together
// with these by the scripted-keys test.
'use strict';

const ravelboxPredict = (() => {
  // The marks predicting draws, in the order of the lab's colour table.
  const MARKS = ['cursor', 'picked', 'right', 'wrong', 'truth'];

  // `words` with each {name} of `values` replaced by its value.
  function fillWords(words, values) {
    return words.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
  }

  // An answer is two picks: two cells for an exchange, one twice for a
  // store; an exchange's cells count in either order.
  function grade(picks, move) {
    if (move.after === 0) return false;
    const [a, b] = move.cells;
    return (picks[0] === a && picks[1] === b) || (picks[0] === b && picks[1] === a);
  }

  // The next move of `run` after `done` operations: the position just after
  // it, its kind and its cells (a store's cell twice); after 0 where none
  // is left. `store` is the kind number of a store.
  function nextMove(run, done, isMove, store) {
    const found = run.nextOf(done, isMove);
    if (found === null) return { after: 0, kind: store, cells: [-1, -1] };
    const { op } = found;
    return { after: found.after, kind: op.kind, cells: [op.a, op.kind === store ? op.a : op.b] };
  }

  // The learner's side: the cursor, the cell picked first, the last answer
  // and its grade, the score; `act` takes the view's actions first.
  class Predict {
    // `rules`: the data's view.predict; `op`: the decoder's kinds by name;
    // `marksOf`: the run's marks of a state, compared first.
    constructor(rules, op, marksOf) {
      this.rules = rules;
      this.words = rules.words;
      this.store = op.store;
      const moves = new Set(rules.moves.map((name) => op[name]));
      this.isMove = (kind) => moves.has(kind);
      this.marksOf = marksOf;
      this.cells = rules.page_cells;
      this.on = false;
      this.cursor = 0;
      this.picked = -1;
      this.graded = false;
      this.right = false;
      this.picks = [-1, -1];
      this.move = null;
      this.rightAnswers = 0;
      this.asked = 0;
    }

    clear() {
      this.picked = -1;
      this.graded = false;
    }

    next(view) {
      const run = view.runs[view.focus];
      return nextMove(run, view.race.doneBy(run), this.isMove, this.store);
    }

    moveCursor(by) {
      if (this.cursor + by >= 0 && this.cursor + by < this.cells) this.cursor += by;
    }

    // True when the pick answered the question.
    pick(cell, next) {
      if (next.after === 0) return false;
      if (this.graded) this.clear();
      if (this.picked < 0) {
        this.picked = cell;
        return false;
      }
      this.picks = [this.picked, cell];
      this.move = next;
      this.right = grade(this.picks, next);
      if (this.right) ++this.rightAnswers;
      ++this.asked;
      this.graded = true;
      this.picked = -1;
      return true;
    }

    // A cell picked (Enter at the cursor, or a click): graded, the view
    // steps to just after the true move.
    pickCell(view, cell) {
      if (!this.on || !this.pick(cell, this.next(view))) return;
      view.race.at(...view.race.clockOf(view.runs[view.focus], this.move.after));
    }

    moveWords(move) {
      const words = move.kind === this.store ? this.words.store : this.words.exchange;
      return fillWords(words, { a: move.cells[0], b: move.cells[1] });
    }

    // The line the view shows: the score, then the question, the pick or the grade.
    line(view) {
      const w = this.words;
      const next = this.next(view);
      const left = next.after !== 0;
      const score = fillWords(w.score, { right: this.rightAnswers, asked: this.asked }) + '  ';
      if (this.graded) {
        return score + fillWords(this.right ? w.right : w.wrong, { move: this.moveWords(this.move) }) +
          ' ' + (left ? w.again : w.none);
      }
      if (this.picked >= 0) return score + fillWords(w.picked, { a: this.picked });
      return score + (left ? w.ask : w.none);
    }

    // The cells marked on panel i, [cell, mark], each once: the cursor, then
    // the grade or the pick.
    marks(view, i) {
      if (!this.on || i !== view.focus) return [];
      const out = [];
      const add = (cell, mark) => {
        if (cell >= 0 && !out.some((m) => m[0] === cell)) out.push([cell, mark]);
      };
      add(this.cursor, 'cursor');
      if (this.graded) {
        for (const cell of this.right ? this.picks : this.move.cells) add(cell, this.right ? 'right' : 'truth');
        if (!this.right) for (const cell of this.picks) add(cell, 'wrong');
      }
      add(this.picked, 'picked');
      return out;
    }

    // The view's action, taken first: true when predicting took it. In
    // predict mode the arrows move the cursor and Enter picks; outside it
    // those keys do nothing. Predicting pauses, a play leaves it, any other
    // step asks again where it lands.
    act(view, action) {
      if (this.on) {
        const inside = this.rules.keys.find((k) => k.outside === action);
        if (inside) action = inside.inside;
      }
      const steps = { cursor_up: -this.rules.page_columns, cursor_down: this.rules.page_columns,
        cursor_left: -1, cursor_right: 1 };
      if (action === 'predict') {
        this.on = !this.on;
        this.clear();
        view.playing = false;
        view.carry = 0;
        const run = view.runs[view.focus];
        const marks = this.marksOf(run.stateAt(view.race.doneBy(run)));
        if (marks.length > 0) this.cursor = marks[0][0];
        return true;
      }
      if (action in steps) {
        if (this.on) this.moveCursor(steps[action]);
        return true;
      }
      if (action === 'pick') {
        this.pickCell(view, this.cursor);
        return true;
      }
      if (action === 'play_pause') this.on = false;
      if (!['faster', 'slower', 'keys', 'quit'].includes(action)) this.clear();
      return false;
    }

    // The attributes of the marks after the run's own two, in MARKS' order.
    attributes() {
      return MARKS.map((name) => this.rules.colours[name]);
    }
  }

  // The cell of a page `columns` by `rows` under a click on `box` (its
  // client rectangle), or -1 outside it.
  function cellAt(box, x, y, columns, rows) {
    const column = Math.floor((x - box.left) / box.width * columns);
    const row = Math.floor((y - box.top) / box.height * rows);
    if (column < 0 || column >= columns || row < 0 || row >= rows) return -1;
    return row * columns + column;
  }

  return { MARKS, fillWords, grade, nextMove, Predict, cellAt };
})();
if (typeof module !== 'undefined') module.exports = ravelboxPredict;
