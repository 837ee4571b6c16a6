// The routines' notes (lab/run/routine_notes.h) as the documents carry them:
// the README's table in Markdown and the manual's section in roff. Both
// documents are made from these, never edited by hand (tests/docs checks).
#pragma once

#include <string>

namespace ravelbox::lab {

// The README's table: a header and one line per routine.
std::string notes_markdown();

// The manual's section, from its .SH line to the end of its last paragraph.
std::string notes_man();

}  // namespace ravelbox::lab
