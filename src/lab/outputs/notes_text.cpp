#include "lab/outputs/notes_text.h"

#include "lab/run/routine_notes.h"

namespace ravelbox::lab {

namespace {

// GitHub's Markdown takes a single "~" for strike-through.
std::string markdown_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '~' || c == '|') out += '\\';
        out += c;
    }
    return out;
}

// roff: a backslash escaped, and the help line's double spaces as one.
std::string roff_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c == '\\' ? std::string("\\e") : std::string(1, c);
    }
    return out;
}

std::string moves_text(const routine_note& note) {
    return std::string(note.moved) + ": " + cost_text(note.moves);
}

}  // namespace

std::string notes_markdown() {
    std::string out =
        "| Routine | What you see | Comparisons: best / average / worst | Moves: best / average / "
        "worst | Why |\n|---|---|---|---|---|\n";
    for (const algorithm_row& row : algorithm_table) {
        const routine_note* note = note_of(row.code_name);
        if (note == nullptr) continue;
        out += "| " + std::string(row.name) + " | " + markdown_text(note->seen) + " | " +
               markdown_text(cost_text(note->comparisons)) + " | " +
               markdown_text(moves_text(*note)) + " | " + markdown_text(note->why) + " |\n";
    }
    return out;
}

std::string notes_man() {
    std::string out =
        ".SH ROUTINES\n"
        "What each routine shows while it runs, after the help line that names its\n"
        "inventor and source, and what it costs on\n.I n\n"
        "cells of distinct keys: comparisons, then moves, each at best, on average\n"
        "and at worst (~ marks a leading term), and why.\n";
    for (const algorithm_row& row : algorithm_table) {
        const routine_note* note = note_of(row.code_name);
        if (note == nullptr) continue;
        out += ".TP\n.B " + std::string(row.name) + "\n" + roff_text(row.help) + "\n.br\n" +
               roff_text(note->seen) + "\n.br\nComparisons: " + cost_text(note->comparisons) +
               "; " + roff_text(moves_text(*note)) + ".\n.br\n" + roff_text(note->why) + "\n";
    }
    return out;
}

}  // namespace ravelbox::lab
