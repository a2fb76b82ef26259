/* A protocol module image, on both targets: the signature word, the command
   entry at +4, code and constants, the layout tag as the file's last word;
   the variables follow in RAM but not in the file. Firmware symbols come from
   --just-symbols. */
ENTRY(_module_entry)

SECTIONS
{
    . = 0x20004000;
    .image : {
        KEEP(*(.protocol_type))
        _module_entry = .;
        KEEP(*(.module_entry))
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
        KEEP(*(.layout_tag))
        _module_file_end = .;
    }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array*) *(.ctors*) *(.preinit_array*) }
    .bss (NOLOAD) : {
        _module_bss = .;
        *(.bss .bss.*)
        *(COMMON)
        _module_end = .;
    }
    /DISCARD/ : {
        *(.note*) *(.comment) *(.eh_frame*) *(.ARM.exidx*) *(.ARM.extab*) *(.ARM.attributes)
        *(.fini_array*) *(.dtors*)
    }
}

ASSERT(_module_entry == 0x20004004, "module image: the command entry must sit at offset 4")
ASSERT(SIZEOF(.data) == 0, "module image: initialised variables are not loaded; set them in INIT")
ASSERT(SIZEOF(.init_array) == 0, "module image: constructors would never run")
