# Script half of tavemir_join_script(): the parts, in order, inside one
# closure that runs once per global object.
string(REPLACE "|" ";" FILES "${FILES}")
list(JOIN FILES ", " names)
set(out "// Built from ${names}: edit those, not this file.\n")
string(APPEND out "(() => {\n  if (globalThis.${GUARD}) return;\n")
foreach(f IN LISTS FILES)
  file(READ "${BASE_DIR}/${f}" part)
  string(APPEND out "\n// ---- ${f}\n${part}")
endforeach()
string(APPEND out "})();\n")
file(WRITE "${OUT}.tmp" "${out}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
