# The terminfo reader of ncurses (setupterm, tigetnum): libtinfo where it is a
# library of its own, else the ncurses library that holds it. Defines
# Terminfo_FOUND and the imported target Terminfo::Terminfo.
find_path(Terminfo_INCLUDE_DIR term.h PATH_SUFFIXES ncursesw ncurses)
find_library(Terminfo_LIBRARY NAMES tinfow tinfo ncursesw ncurses)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Terminfo REQUIRED_VARS Terminfo_LIBRARY Terminfo_INCLUDE_DIR)
mark_as_advanced(Terminfo_INCLUDE_DIR Terminfo_LIBRARY)

if(Terminfo_FOUND AND NOT TARGET Terminfo::Terminfo)
  add_library(Terminfo::Terminfo UNKNOWN IMPORTED)
  set_target_properties(Terminfo::Terminfo PROPERTIES
    IMPORTED_LOCATION "${Terminfo_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Terminfo_INCLUDE_DIR}")
endif()
