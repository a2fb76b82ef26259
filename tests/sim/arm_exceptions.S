@ A bare Cortex-M3 program for the emulated core's exception tests. Thread
@ mode pends IRQ0 with SP 4 mod 8 and STKALIGN on; IRQ0 (level 8) pends
@ IRQ1 (level 0), which preempts it, and IRQ2 (level 12), which must wait
@ and then tail-chains; IRQ3, pended inside an IT block, is taken after its
@ end. Each step appends a word to the log at 0x20000004
@ (its length at 0x20000000); thread mode then checks that its flags and
@ stacked registers came back, and sleeps with nothing left to wake it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .global reset
vectors:
    .word 0x20004000
    .word reset + 1
    .rept 14
    .word hang + 1
    .endr
    .word irq0 + 1
    .word irq1 + 1
    .word irq2 + 1
    .word irq3 + 1

    .macro log value
    ldr r2, =0x20000000
    ldr r3, [r2]
    adds r3, #1
    str r3, [r2]
    ldr r1, =\value
    str r1, [r2, r3, lsl #2]
    .endm

    .macro log_reg reg
    ldr r2, =0x20000000
    ldr r3, [r2]
    adds r3, #1
    str r3, [r2]
    str \reg, [r2, r3, lsl #2]
    .endm

    .thumb_func
reset:
    ldr r0, =0xE000ED08         @ VTOR
    ldr r1, =vectors
    str r1, [r0]
    ldr r0, =0xE000ED14         @ CCR.STKALIGN
    ldr r1, =0x200
    str r1, [r0]
    ldr r0, =0xE000E400         @ IPR: IRQ0 0x80, IRQ1 0x00, IRQ2 0xC0
    movs r1, #0x80
    strb r1, [r0, #0]
    movs r1, #0x00
    strb r1, [r0, #1]
    movs r1, #0xC0
    strb r1, [r0, #2]
    ldr r0, =0xE000E100         @ ISER: IRQ0..2
    movs r1, #7
    str r1, [r0]
    sub sp, #4                  @ SP 4 mod 8
    ldr r12, =0x12345678
    ldr r0, =0xE000E200         @ ISPR
    movs r1, #1
    movs r4, #0
    cmp r4, #1                  @ N set, Z and C clear
    str r1, [r0]                @ IRQ0 is taken after this store
    bpl flags_lost
    bcs flags_lost
    ldr r5, =0x12345678
    cmp r12, r5
    bne regs_lost
    ldr r5, =0xE000E200
    cmp r0, r5
    bne regs_lost
    log 0x30
    mov r4, sp
    log_reg r4
    @ An interrupt pended inside an IT block waits for its end.
    ldr r0, =0xE000E100
    movs r1, #8
    str r1, [r0]                @ ISER: IRQ3
    ldr r0, =0xE000E200
    movs r4, #0
    cmp r4, #0                  @ Z set
    itte eq
    streq r1, [r0]              @ pends IRQ3
    addeq r4, r4, #1
    addne r4, r4, #16
    log_reg r4
    b sleep
flags_lost:
    log 0x3F
    b sleep
regs_lost:
    log 0x3E
sleep:
    wfi
    b sleep

    .thumb_func
irq0:
    log 0x10
    mov r0, sp
    log_reg r0                  @ the frame's address
    ldr r0, [sp, #28]
    log_reg r0                  @ the stacked xPSR
    ldr r0, =0xE000E200
    movs r1, #2                 @ IRQ1 preempts at once
    str r1, [r0]
    log 0x12
    movs r1, #4                 @ IRQ2 waits for the return
    str r1, [r0]
    log 0x13
    bx lr

    .thumb_func
irq1:
    log 0x11
    bx lr

    .thumb_func
irq2:
    push {r4, lr}
    log 0x20
    pop {r4, pc}

    .thumb_func
irq3:
    log 0x40
    bx lr

    .thumb_func
hang:
    b hang
    .ltorg
