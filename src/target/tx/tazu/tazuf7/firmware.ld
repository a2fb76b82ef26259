/* STM32F103xB behind the boot loader: flash from 0x08003000, firmware RAM
   below the module load area at 0x20004000. */
MEMORY
{
    flash (rx)  : ORIGIN = 0x08003000, LENGTH = 118784
    ram   (rwx) : ORIGIN = 0x20000000, LENGTH = 16384
}

ENTRY(isr_reset)
_stack_reserve = 2048;

SECTIONS
{
    .text : {
        KEEP(*(.vectors))
        *(.text*)
        . = ALIGN(4);
        *(.rodata*)
        . = ALIGN(4);
        KEEP(*(.module_exports))
    } >flash

    .preinit_array : { KEEP(*(.preinit_array)) } >flash
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    } >flash
    .ARM.extab : { *(.ARM.extab*) } >flash
    .ARM.exidx : { *(.ARM.exidx*) } >flash

    .data : {
        . = ALIGN(4);
        _data = .;
        *(.data*)
        . = ALIGN(4);
        _edata = .;
    } >ram AT >flash
    _data_loadaddr = LOADADDR(.data);

    .bss (NOLOAD) : {
        . = ALIGN(4);
        _bss = .;
        *(.bss*)
        *(COMMON)
        . = ALIGN(4);
        _ebss = .;
    } >ram

    /DISCARD/ : { *(.note.GNU-stack) *(.comment) }

    ASSERT(_ebss + _stack_reserve <= ORIGIN(ram) + LENGTH(ram),
           "firmware RAM: data + bss + stack reserve exceed 16384 bytes")
}

_stack = ORIGIN(ram) + LENGTH(ram);
