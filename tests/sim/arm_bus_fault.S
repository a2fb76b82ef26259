@ A bare Cortex-M3 program that reads a reserved address past APB1, or (with
@ the word at 0x20000004 set) one inside a peripheral's window that no
@ register answers. Its hard-fault handler logs the stacked PC at 0x20000000
@ and waits.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .global reset
vectors:
    .word 0x20004000
    .word reset + 1
    .word hang + 1
    .word hard_fault + 1

    .thumb_func
reset:
    ldr r0, =0xE000ED08         @ VTOR
    ldr r1, =vectors
    str r1, [r0]
    ldr r2, =0x20000004         @ which load: set by the test
    ldr r3, [r2]
    cbnz r3, in_window
    ldr r0, =0x40008000         @ reserved, past APB1
    .global reserved_load
reserved_load:
    ldr r1, [r0]
    b hang
in_window:
    ldr r0, =0x40021400         @ RCC's 4 KB page, past its registers
    .global window_load
window_load:
    ldr r1, [r0]
    b hang

    .thumb_func
hard_fault:
    ldr r0, [sp, #24]           @ the stacked PC
    ldr r2, =0x20000000
    str r0, [r2]
1:  wfi
    b 1b

    .thumb_func
hang:
    b hang
    .ltorg
