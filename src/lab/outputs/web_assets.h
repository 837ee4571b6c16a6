// The lesson page's player, built into the lab (CMake writes the text of
// web/player.css and of its scripts into a source file of the build, in
// pieces): the scripts joined so that each is a script element of its own
// in the page.
#pragma once

#include <string>
#include <string_view>

namespace ravelbox::lab {

extern const char* const web_player_script_pieces[];
extern const int web_player_script_piece_count;
extern const char* const web_player_style_pieces[];
extern const int web_player_style_piece_count;

inline std::string joined_pieces(const char* const* pieces, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += pieces[i];
    return text;
}
inline std::string web_player_script() {
    return joined_pieces(web_player_script_pieces, web_player_script_piece_count);
}
inline std::string web_player_style() {
    return joined_pieces(web_player_style_pieces, web_player_style_piece_count);
}

// The lesson page's WebAssembly (src/lab/web/), which makes a page's runs
// again on a page of the learner's own; empty where the lab was built
// without it.
std::string_view own_page_module();

}  // namespace ravelbox::lab
