# Writes OUT, a header naming this build: a hash of every source file under
# SOURCES and of SALT (the compiler and the build's options). A checkpoint is
# read only by the build that wrote it. Run at build time with cmake -P; the
# header is rewritten only when the id changes.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${SOURCES}/*.h" "${SOURCES}/*.cpp")
list(SORT files)
set(all "${SALT}")
foreach(f IN LISTS files)
  file(SHA256 "${f}" one)
  file(RELATIVE_PATH name "${SOURCES}" "${f}")
  string(APPEND all "${name}:${one};")
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING "${id}" 0 32 id)
set(text "// Made by cmake/build_id.cmake: this build's id.\n#pragma once\ninline constexpr const char* chessBuildId = \"${id}\";\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
