# Script mode: writes a C++ header holding the text of INPUT as one string constant NAME in
# namespace NAMESPACE, so sources such as shaders live in files of their own yet ship inside the
# binary. Run by skypaw_embed_text() whenever INPUT changes.
file(READ "${INPUT}" text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter )embedded\"")
endif()
set(content "// Generated from ${INPUT}; edit that file instead.\n#pragma once\n\nnamespace ${NAMESPACE} {\ninline constexpr char ${NAME}[] = R\"embedded(${text})embedded\";\n}\n")
# Rewrite only on change, so an unchanged text does not rebuild its includers.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
