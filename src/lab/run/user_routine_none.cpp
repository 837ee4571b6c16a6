// A lab built without Lua: routine files are named, and refused in one line.
#include "lab/run/user_routine.h"

namespace ravelbox::lab {

bool lua_built_in() {
    return false;
}

std::string without_lua(const std::string& path) {
    return path +
           ": this lab was built without Lua; install liblua5.4-dev and build it again to run "
           "routine files";
}

std::string inspect_routine(user_routine& routine) {
    return without_lua(routine.path);
}

std::string run_routine_text(const user_routine& routine, observed_view, int, bool) {
    return without_lua(routine.path);
}

}  // namespace ravelbox::lab
