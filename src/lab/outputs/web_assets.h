// The lesson page's player, web/player.js and web/player.css, built into the
// lab (CMake writes their text into a source file of the build).
#pragma once

namespace ravelbox::lab {

extern const char web_player_script[];
extern const char web_player_style[];

}  // namespace ravelbox::lab
