# Runs a Cortex-M3 benchmark under QEMU with the instruction-count plugin,
# told the addresses of the program's two marker functions. The program's
# output and the plugin's (QEMU's log) come through one pipe, in the order
# written. With -DREPORT=SCRIPT that script prints the output (in `out`)
# instead.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
foreach(marker begin end)
  if(NOT symbols MATCHES "([0-9a-f]+) T bench_${marker}\n")
    message(FATAL_ERROR "${ELF} has no bench_${marker}")
  endif()
  set(${marker} 0x${CMAKE_MATCH_1})
endforeach()
list(FIND QEMU -kernel kernel_at)
list(INSERT QEMU ${kernel_at} -plugin ${PLUGIN},begin=${begin},end=${end} -d plugin)
execute_process(COMMAND sh -c "exec \"$@\" 2>&1" sh ${QEMU} ${ELF} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(REPORT)
  include(${REPORT})
else()
  message("${out}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "benchmark exited with ${rc}")
endif()
