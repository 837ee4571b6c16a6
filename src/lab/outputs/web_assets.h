// The lesson page's player, built into the lab (CMake writes the text of
// web/player.css and of its scripts into a source file of the build): the
// scripts joined so that each is a script element of its own in the page.
#pragma once

namespace ravelbox::lab {

extern const char web_player_script[];
extern const char web_player_style[];

}  // namespace ravelbox::lab
