/* Target tests and benchmarks on QEMU's mps2-an385 (Cortex-M3): code in the
   4 MB ZBT SSRAM at 0, data, heap and stack in the 4 MB SSRAM at 0x20000000,
   above the firmware's module load area (0x20004000, 4 KB), which the
   protocol loader reads and writes. QEMU loads every segment at its own
   address, so .data needs no copy; the firmware's data is copied from CODE
   by the start-up code and again at each reset a test asks for. */
MEMORY
{
  CODE (rx)  : ORIGIN = 0x00000000, LENGTH = 4M
  RAM  (rwx) : ORIGIN = 0x20005000, LENGTH = 4M - 0x5000
}

ENTRY(mps2_reset)

SECTIONS
{
  .text : {
    KEEP(*(.mps2_vectors))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __preinit_array_start = .;
    KEEP(*(.preinit_array))
    __preinit_array_end = .;
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    __fini_array_start = .;
    KEEP(*(.fini_array))
    __fini_array_end = .;
  } > CODE
  .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > CODE
  .ARM.exidx : {
    __exidx_start = .;
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
    __exidx_end = .;
  } > CODE
  /DISCARD/ : { *(.vectors) }
  /* The firmware's own data, loaded into CODE and copied at every reset of
     the firmware (start-up.cpp), so each test starts from a true reset.
     Link-time optimisation hands the firmware's objects (the only ones built
     for it) back to the linker as *.ltrans.o files. */
  .firmware_data : {
    __firmware_data_start__ = .;
    *libfirmware_archive.a:*(.data .data.*)
    *libcm3.a:*(.data .data.*)
    *src/CMakeFiles/*(.data .data.*)
    *.ltrans.o(.data .data.*)
    . = ALIGN(4);
    __firmware_data_end__ = .;
  } > RAM AT > CODE
  __firmware_data_load__ = LOADADDR(.firmware_data);
  .data : { *(.data .data.*) . = ALIGN(4); } > RAM AT > RAM
  .bss (NOLOAD) : {
    __bss_start__ = .;
    __firmware_bss_start__ = .;
    *libfirmware_archive.a:*(.bss .bss.* COMMON)
    *libcm3.a:*(.bss .bss.* COMMON)
    *src/CMakeFiles/*(.bss .bss.* COMMON)
    *.ltrans.o(.bss .bss.* COMMON)
    . = ALIGN(4);
    __firmware_bss_end__ = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(8);
    __bss_end__ = .;
  } > RAM
  end = .;
  __end__ = .;
  /* What module images are tied to, as in the firmware's script. */
  _data_loadaddr = LOADADDR(.data);
  _ebss = __bss_end__;
  __stack_top = ORIGIN(RAM) + LENGTH(RAM);
  _stack = __stack_top;  /* the firmware's name for it (the crash log reads it) */
}
