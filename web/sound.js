// The lesson page's sound: the notes of the lab's description of the sound
// (src/lab/view/sound_model.h), whose rules come in the page's data as
// `sound`, played with Web Audio while the race plays. `ravelbox-lab sound`
// writes the same notes as a WAV. The player calls `frame` with the ticks a
// frame showed; a tick's operations sound while it is shown, spread over its
// span, and each panel sounds at most one note a slot of
// 1 / notes_per_second seconds: the first comparison or read among the
// first look_ahead operations of the slot; paused, a step of one operation
// sounds it. Silent until the learner turns it on: the AudioContext is made
// on that gesture, as browsers ask.
'use strict';

const ravelboxSound = (() => {
  // The speed's factor, as the view's speeds double and halve.
  const factorOf = (speed) => Math.pow(2, speed);

  // Operations a run shows at a tick; none before the first.
  function shownAt(race, run, tick) {
    return tick <= 0 ? 0 : race.doneBy(run, tick, 0);
  }

  // The tick that first shows operation n (1 up).
  function tickOf(race, run, n) {
    let low = 1;
    let high = race.finish(run);
    while (low < high) {
      const mid = low + Math.floor((high - low) / 2);
      if (shownAt(race, run, mid) >= n) high = mid;
      else low = mid + 1;
    }
    return low;
  }

  // When operation n is heard, ms from the race's start at `speed`: the
  // lab's note_onset_ms, expression for expression.
  function onsetMs(race, run, unit, speed, n) {
    const tick = tickOf(race, run, n);
    const before = shownAt(race, run, tick - 1);
    const m = shownAt(race, run, tick) - before;
    return (tick + (n - 1 - before) / m) * unit / factorOf(speed);
  }

  function slotOf(onset, rules) {
    return Math.floor(onset * rules.notes_per_second / 1000);
  }

  // A key's pitch over the page's range of a panel's keys.
  function pitchHz(key, panel, rules) {
    const span = panel.high - panel.low;
    const at = span <= 0 ? 0.5 : Math.min(1, Math.max(0, (key - panel.low) / span));
    return rules.low_hz * Math.pow(rules.high_hz / rules.low_hz, at);
  }

  // The key an operation sounds: a comparison's first, a read cell's own;
  // null for one that makes no sound. (Kinds as the log numbers them.)
  function soundedKey(run, op, page) {
    if (op.kind === 2) return op.keyA;
    if (op.kind === 0 || op.kind === 1) return run.keyIn(page, op.a);
    return null;
  }

  // The first operation after n whose slot is past `slot`, no further than `most`.
  function afterSlot(race, run, unit, speed, rules, n, slot, most) {
    let low = n + 1;
    let high = most + 1;
    while (low < high) {
      const mid = low + Math.floor((high - low) / 2);
      if (slotOf(onsetMs(race, run, unit, speed, mid), rules) > slot) high = mid;
      else low = mid + 1;
    }
    return low;
  }

  // The note of the slot that operation n opens: its first comparison or
  // read among look_ahead operations, or null.
  function slotNote(race, run, i, unit, speed, rules, n, slot) {
    let note = null;
    let looked = 0;
    run.visitFrom(n - 1, (op, page, k) => {
      const onset = onsetMs(race, run, unit, speed, k);
      if (++looked > rules.look_ahead || slotOf(onset, rules) !== slot) return false;
      const key = soundedKey(run, op, page);
      if (key === null) return true;
      note = { panel: i, operation: k, onset_ms: onset, key, hz: pitchHz(key, rules.panels[i], rules) };
      return false;
    });
    return note;
  }

  // The notes of the slots that the operations a run shows between ticks
  // `from` and `to` open, in every panel, by onset and panel.
  function notesBetween(race, runs, from, to, speed, unit, rules) {
    const notes = [];
    runs.forEach((run, i) => {
      const first = shownAt(race, run, from);
      const last = shownAt(race, run, to);
      let n = first + 1;
      // A slot begun before `from` was heard then.
      if (first > 0 && n <= last) {
        const open = slotOf(onsetMs(race, run, unit, speed, first), rules);
        if (slotOf(onsetMs(race, run, unit, speed, n), rules) === open) {
          n = afterSlot(race, run, unit, speed, rules, n, open, last);
        }
      }
      while (n <= last) {
        const slot = slotOf(onsetMs(race, run, unit, speed, n), rules);
        const note = slotNote(race, run, i, unit, speed, rules, n, slot);
        if (note) notes.push(note);
        n = afterSlot(race, run, unit, speed, rules, n, slot, last);
      }
    });
    return notes.sort((a, b) => a.onset_ms - b.onset_ms || a.panel - b.panel);
  }

  // The sound's rules as the page's data must hold them, for `n` panels;
  // throws a sentence's end otherwise.
  const NUMBERS = ['low_hz', 'high_hz', 'note_ms', 'attack_ms', 'release_ms', 'level', 'volume',
    'limit_db', 'limit_knee_db', 'limit_ratio', 'limit_attack_ms', 'limit_release_ms'];
  const VOICES = ['sine', 'triangle'];
  function checkRules(r, n) {
    const whole = (v, low, high) => Number.isSafeInteger(v) && v >= low && v <= high;
    const ok = typeof r === 'object' && r !== null && VOICES.includes(r.voice) &&
      typeof r.key === 'string' && NUMBERS.every((name) => Number.isFinite(r[name])) &&
      r.low_hz > 0 && r.high_hz >= r.low_hz && r.note_ms > r.attack_ms + r.release_ms &&
      whole(r.notes_per_second, 1, 1000) && whole(r.look_ahead, 1, 1 << 16) &&
      whole(r.most_voices, 1, 64) && Array.isArray(r.panels) && r.panels.length === n &&
      r.panels.every((p) => p && whole(p.low, -32768, 32767) && whole(p.high, p.low, 32767) &&
        Number.isFinite(p.pan) && Math.abs(p.pan) <= 1);
    if (!ok) throw new Error('its sound is not whole');
  }

  // The page's controls and the audio graph, made on the first gesture;
  // `signal` ends its listener on the document with the player.
  class Sound {
    constructor(data, controls, signal = undefined) {
      this.rules = data.sound;
      this.unit = data.view.unit_ms;
      this.context = null;
      this.on = false;
      this.sounding = [];  // the end of each note scheduled, in the context's time
      this.scheduled = 0;
      this.button = document.createElement('button');
      this.button.className = 'b-sound';
      this.button.title = 'sound on or off (' + this.rules.key + ')';
      this.button.addEventListener('mousedown', (e) => e.preventDefault());
      this.button.addEventListener('click', () => this.toggle());
      const label = document.createElement('label');
      label.className = 'volume';
      label.textContent = 'Volume ';
      this.volume = document.createElement('input');
      this.volume.type = 'range';
      this.volume.min = '0';
      this.volume.max = '100';
      this.volume.value = String(Math.round(this.rules.volume * 100));
      this.volume.addEventListener('input', () => this.setVolume());
      // Dragged, it gives the keys back; reached by Tab, it keeps the focus.
      this.volume.addEventListener('pointerup', () => this.volume.blur());
      label.appendChild(this.volume);
      controls.appendChild(this.button);
      controls.appendChild(label);
      document.addEventListener('keydown', (e) => {
        if (e.key !== this.rules.key || e.ctrlKey || e.altKey || e.metaKey) return;
        // An m typed into a field of the page is its text.
        const t = e.target;
        if (t && (t.isContentEditable || /^(TEXTAREA|SELECT)$/.test(t.tagName) ||
          (t.tagName === 'INPUT' && t.type !== 'range'))) return;
        this.toggle();
      }, { signal });
      this.show();
    }

    // Written only when it changes: each write costs the page a restyle.
    show() {
      const b = this.button;
      const text = this.on ? 'Sound off' : 'Sound on';
      if (b.textContent !== text) b.textContent = text;
      if (b.getAttribute('aria-pressed') !== String(this.on)) b.setAttribute('aria-pressed', String(this.on));
      if (b.dataset.notes !== String(this.scheduled)) b.dataset.notes = String(this.scheduled);
    }

    // The graph: voices into a panner per panel, the volume, the limiter.
    build() {
      const r = this.rules;
      const c = new AudioContext();
      this.context = c;
      this.limiter = c.createDynamicsCompressor();
      this.limiter.threshold.value = r.limit_db;
      this.limiter.knee.value = r.limit_knee_db;
      this.limiter.ratio.value = r.limit_ratio;
      this.limiter.attack.value = r.limit_attack_ms / 1000;
      this.limiter.release.value = r.limit_release_ms / 1000;
      this.limiter.connect(c.destination);
      this.master = c.createGain();
      this.master.connect(this.limiter);
      this.pans = r.panels.map((p) => {
        const pan = c.createStereoPanner();
        pan.pan.value = p.pan;
        pan.connect(this.master);
        return pan;
      });
    }

    // Silent for good: the notes scheduled stop with the context.
    end() {
      this.on = false;
      if (this.context) this.context.close().catch(() => {});
      this.context = null;
    }

    setVolume() {
      if (this.master) this.master.gain.value = this.on ? Number(this.volume.value) / 100 : 0;
    }

    toggle() {
      this.on = !this.on;
      if (this.on && !this.context) this.build();
      if (this.on && this.context.state === 'suspended') this.context.resume();
      this.setVolume();
      this.show();
    }

    // A frame showed ticks `from` to the race's tick: their notes, a little
    // ahead of the audio clock, as far apart as the race has them.
    frame(lesson, from) {
      if (!this.on || !this.context) return;
      const race = lesson.race;
      const ahead = 0.06;  // beyond a frame or two late
      const notes = notesBetween(race, lesson.runs, from, race.tick, lesson.speed, this.unit,
        this.rules);
      const nowMs = (race.tick + lesson.carry) * this.unit / factorOf(lesson.speed);
      const now = this.context.currentTime;
      for (const note of notes) this.play(note, now + ahead + (note.onset_ms - nowMs) / 1000);
      this.show();
    }

    // A step of one operation on, paused, sounds it at once if it sounds:
    // `before`, each panel's operations done before the step.
    stepped(lesson, before) {
      if (!this.on || !this.context || lesson.playing) return;
      const now = this.context.currentTime;
      lesson.runs.forEach((run, i) => {
        const done = lesson.race.doneBy(run);
        if (done !== before[i] + 1) return;
        run.visitFrom(done - 1, (op, page) => {
          const key = soundedKey(run, op, page);
          // A step is the learner's own pace: never one voice too many.
          if (key !== null) {
            this.play({ panel: i, hz: pitchHz(key, this.rules.panels[i], this.rules) }, now + 0.01,
              false);
          }
          return false;
        });
      });
      this.show();
    }

    // One note at time t, its peak the level over the notes sounding then.
    // `capped`: dropped where the most voices already sound.
    play(note, t, capped = true) {
      const r = this.rules;
      const length = r.note_ms / 1000;
      if (t < this.context.currentTime) return;
      this.sounding = this.sounding.filter((end) => end > t);
      if (capped && this.sounding.length >= r.most_voices) return;
      this.sounding.push(t + length);
      const peak = r.level / this.sounding.length;
      const c = this.context;
      const voice = c.createOscillator();
      voice.type = r.voice;
      voice.frequency.value = note.hz;
      const envelope = c.createGain();
      envelope.gain.setValueAtTime(0, t);
      envelope.gain.linearRampToValueAtTime(peak, t + r.attack_ms / 1000);
      envelope.gain.setValueAtTime(peak, t + length - r.release_ms / 1000);
      envelope.gain.linearRampToValueAtTime(0, t + length);
      voice.connect(envelope);
      envelope.connect(this.pans[note.panel]);
      voice.start(t);
      voice.stop(t + length);
      ++this.scheduled;
    }
  }

  return { onsetMs, slotOf, pitchHz, notesBetween, checkRules, Sound };
})();
if (typeof module !== 'undefined') module.exports = ravelboxSound;
