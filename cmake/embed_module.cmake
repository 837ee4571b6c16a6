# cmake -DOUT=file.cpp [-DMODULE=own_page.wasm] -P embed_module.cmake
# Writes the lesson page's WebAssembly into a C++ source as an array of
# bytes; without MODULE, an empty one (the lab built without it).
set(bytes "")
set(size 0)
if(MODULE)
  file(READ ${MODULE} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 32 bytes, so that the file stays readable by a compiler's tools.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
endif()
file(WRITE ${OUT}.new "// Made by cmake/embed_module.cmake; not to be edited.\n#include \"lab/outputs/web_assets.h\"\n\nnamespace ravelbox::lab {\n\nnamespace {\n\nconst unsigned char module_bytes[${size} + 1] = {\n${bytes}0};\n\n}  // namespace\n\nstd::string_view own_page_module() {\n    return {reinterpret_cast<const char*>(module_bytes), ${size}};\n}\n\n}  // namespace ravelbox::lab\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
