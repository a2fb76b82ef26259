# Protocol module images: each protocol's objects, compiled once, linked to
# run at 0x20004000 against one firmware build (the ARM firmware.elf or a host
# executable) and cut down to the flat file the loader reads.

set(QV_MODULE_SCRIPT ${PROJECT_SOURCE_DIR}/src/target/tx/tazu/common/module.ld)
set(QV_MODULE_FLAGS -Os -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-use-cxa-atexit -fno-tree-loop-distribute-patterns
    -fno-asynchronous-unwind-tables -fno-unwind-tables -Wall -Wextra -Wno-missing-field-initializers)
if(QV_ARM)
  set(QV_MODULE_LINK_FLAGS -mcpu=cortex-m3 -mthumb)
else()
  # Absolute addressing below 2 GiB, nothing the C library or a sanitizer
  # runtime would have to provide.
  list(APPEND QV_MODULE_FLAGS -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none -fno-sanitize=all)
  set(QV_MODULE_LINK_FLAGS -static -no-pie -Wl,--no-warn-rwx-segments)
endif()

# qv_module_objects(NAME SOURCES...): the objects of one protocol image.
function(qv_module_objects name)
  add_library(module_${name} OBJECT ${ARGN}
              ${PROJECT_SOURCE_DIR}/src/target/tx/tazu/common/module_signature.cpp)
  target_include_directories(module_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/lib/cm3/include)
  target_compile_options(module_${name} PRIVATE ${QV_MODULE_FLAGS})
endfunction()

# qv_module_image(NAME AGAINST OUTPUT [VOLUME]): links module NAME against the
# executable target AGAINST into the file OUTPUT, prints its sizes and checks
# its limits; the custom target <AGAINST>_<NAME>_image builds it and
# <AGAINST>_<NAME>_size prints the sizes again. VOLUME puts the file into the
# default volume's protocol/ folder.
function(qv_module_image name against output)
  set(elf ${output}.elf)
  set(report ${CMAKE_COMMAND} -DNAME=${name} -DELF=${elf} -DAGAINST=$<TARGET_FILE:${against}>
             -DNM=${CMAKE_NM} -DARM=${QV_ARM} "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:module_${name}>,|>"
             -P ${PROJECT_SOURCE_DIR}/tools/module_report.cmake)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_CXX_COMPILER} ${QV_MODULE_LINK_FLAGS} -nostdlib -nostartfiles
            -Wl,-T,${QV_MODULE_SCRIPT} -Wl,--gc-sections -Wl,--build-id=none
            -Wl,--just-symbols=$<TARGET_FILE:${against}>
            $<TARGET_OBJECTS:module_${name}> -o ${elf}
    COMMAND ${CMAKE_OBJCOPY} -O binary -j .image ${elf} ${output}
    COMMAND ${report}
    DEPENDS module_${name} $<TARGET_OBJECTS:module_${name}> ${against} ${QV_MODULE_SCRIPT}
            ${PROJECT_SOURCE_DIR}/tools/module_report.cmake
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${against}_${name}_image ALL DEPENDS ${output})
  add_custom_target(${against}_${name}_size COMMAND ${report} DEPENDS ${output} COMMAND_EXPAND_LISTS VERBATIM)
  if("VOLUME" IN_LIST ARGN)
    set_property(GLOBAL APPEND PROPERTY QV_VOLUME_MODULES ${output})
    set_property(GLOBAL APPEND PROPERTY QV_VOLUME_MODULE_TARGETS ${against}_${name}_image)
  endif()
endfunction()
