# Prints a module image's code and variable sizes and fails the build when it
# breaks a limit: on the part the file and code + variables must fit the 4 KB
# load area; everywhere the loader reads at most 4096 bytes of the file. Also
# refuses module globals that a firmware symbol of the same name would shadow.
# -DNAME -DELF -DAGAINST -DNM -DARM -DOBJECTS
set(file_max 4096)
if(ARM)
  set(area 4096)
else()
  set(area 65536)
endif()

execute_process(COMMAND ${NM} -S --size-sort -t d ${ELF} OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
execute_process(COMMAND ${NM} -t d ${ELF} OUTPUT_VARIABLE all RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "module ${NAME}: cannot read ${ELF}")
endif()
foreach(sym _module_file_end _module_bss _module_end)
  if(NOT all MATCHES "([0-9]+) [A-Za-z] ${sym}\n")
    message(FATAL_ERROR "module ${NAME}: ${sym} missing from ${ELF}")
  endif()
  set(${sym} ${CMAKE_MATCH_1})
endforeach()
math(EXPR code "${_module_file_end} - 536887296")  # 0x20004000
math(EXPR vars "${_module_end} - ${_module_bss}")
math(EXPR total "${code} + ${vars}")
message(STATUS "module ${NAME}: code ${code} bytes, variables ${vars} bytes, "
               "file ${code} of ${file_max}, area ${total} of ${area}")
if(code GREATER file_max)
  message(FATAL_ERROR "module ${NAME}: file of ${code} bytes exceeds ${file_max}")
endif()
if(total GREATER area)
  message(FATAL_ERROR "module ${NAME}: code + variables (${total} bytes) exceed the ${area}-byte load area")
endif()

# A module global with a firmware symbol's name would be resolved to the firmware's.
string(REPLACE "|" ";" objects "${OBJECTS}")
execute_process(COMMAND ${NM} -g --defined-only ${objects} OUTPUT_VARIABLE mod_syms)
execute_process(COMMAND ${NM} -g --defined-only ${AGAINST} OUTPUT_VARIABLE fw_syms)
string(REGEX MATCHALL "[^ \n]+ [A-Za-z] [^\n]+" mod_lines "${mod_syms}")
set(clashes "")
foreach(line IN LISTS mod_lines)
  string(REGEX REPLACE "^[^ ]+ [A-Za-z] " "" sym "${line}")
  string(FIND "${fw_syms}" " ${sym}\n" at)
  if(NOT at EQUAL -1)
    list(APPEND clashes ${sym})
  endif()
endforeach()
if(clashes)
  message(FATAL_ERROR "module ${NAME}: globals also defined by the firmware: ${clashes}")
endif()
