# cmake -DOUT=file.cpp -DSOURCES="src/sorts/a.h|src/sorts/b.h" -DROOT=dir -P embed_sources.cmake
# Writes the routines' headers into a C++ source as raw string literals, in
# pieces (as embed_web.cmake does), one row for each: the code name (the
# file's stem), the file's path from ROOT and its text. The lab shows them
# beside a run, lit on the line of each operation.
string(REPLACE "|" ";" sources "${SOURCES}")
set(rows "")
foreach(path ${sources})
  file(READ ${path} text)
  string(FIND "${text}" ")src\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} holds the literal's delimiter )src\"")
  endif()
  get_filename_component(stem ${path} NAME_WE)
  file(RELATIVE_PATH relative ${ROOT} ${path})
  string(LENGTH "${text}" length)
  set(body "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${text}" ${at} 4000 piece)
    string(APPEND body "R\"src(${piece})src\"\n")
    math(EXPR at "${at} + 4000")
  endwhile()
  string(APPEND rows "    {\"${stem}\", \"${relative}\",\n${body}},\n")
endforeach()
file(WRITE ${OUT}.new "// Made by cmake/embed_sources.cmake from src/sorts/; not to be edited.\n#include \"lab/run/routine_source.h\"\n\nnamespace ravelbox::lab {\n\nextern const embedded_source embedded_sources[] = {\n${rows}};\nextern const std::size_t embedded_source_count = std::size(embedded_sources);\n\n}  // namespace ravelbox::lab\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
