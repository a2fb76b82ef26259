# Packs files into a FAT12 volume of 4096-byte sectors, one sector a cluster:
# the layout the firmware and the USB disk expect on an 8 MB chip.
cmake_minimum_required(VERSION 3.25)
# -DSRC=folder -DFILES=a;dir/b -DOUT=image
file(REMOVE ${OUT}.tmp)
execute_process(
  COMMAND mkfs.fat -C -S 4096 -s 1 -F 12 -f 2 -r 512 -n TAZU -i 7A5A0001 ${OUT}.tmp 8192
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "mkfs.fat failed (is dosfstools installed?)")
endif()
set(made "")
foreach(f IN LISTS FILES)
  get_filename_component(dir ${f} DIRECTORY)
  set(path "")
  string(REPLACE "/" ";" parts "${dir}")
  foreach(p IN LISTS parts)
    set(path "${path}/${p}")
    if(NOT path IN_LIST made)
      execute_process(COMMAND mmd -i ${OUT}.tmp ::${path} RESULT_VARIABLE rc)
      list(APPEND made ${path})
    endif()
  endforeach()
  execute_process(COMMAND mcopy -i ${OUT}.tmp -Q -m ${SRC}/${f} ::/${f} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "mcopy of ${f} failed (is mtools installed?)")
  endif()
endforeach()
file(RENAME ${OUT}.tmp ${OUT})
