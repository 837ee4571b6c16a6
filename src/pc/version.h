// The project's version, one for the program and the lab: CMake's project()
// gives it to every part of the build (CMakeLists.txt), and nothing else
// spells it.
#pragma once

#ifndef RAVELBOX_VERSION
#error "RAVELBOX_VERSION comes from the build: configure with CMake"
#endif

namespace ravelbox {

inline constexpr char project_version[] = RAVELBOX_VERSION;

}  // namespace ravelbox
