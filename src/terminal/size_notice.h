// What the screen says while the terminal is too small for it, apart from
// the display device that draws it, so that a view drawn into a grid of its
// own (the lab's watch) says the same.
#pragma once

#include <string>
#include <vector>

#include "pc/devices/screen_cells.h"

namespace ravelbox {

// The notice shown while the terminal is smaller than the screen, as lines
// that fit its width (and, shortened if need be, its height), so that the
// size it asks for is always seen whole. The lab's views need more than the PC's screen.
std::vector<std::string> small_terminal_notice(int columns, int rows,
                                               int need_columns = screen_columns,
                                               int need_rows = screen_rows);

}  // namespace ravelbox
