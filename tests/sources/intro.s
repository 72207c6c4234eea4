; A small raster intro in 64tass's syntax: a BASIC line made by format(),
; an include of data, a raster wait as a macro, a sine table from .for and
; sin(), colour bars, a procedure left out.
        .cpu "6502"
        .include "intro_defs.s"

        * = $0801
        .word (+), 2026
        .null $9e, format("%d", start)
+       .word 0

start   sei
        lda #$7f
        sta CIA1_ICR
        lda CIA1_ICR
        #set16 IRQ_VECTOR, irq
        lda #<LINE
        sta VIC_RASTER
        lda VIC_CTRL1
        and #$7f
        sta VIC_CTRL1
        lda #1
        sta VIC_IRQ_MASK
        jsr screen.clear
        ldx #title_end - title - 1
-       lda title,x
        sta SCREEN + 40 * 12 + 12,x
        dex
        bpl -
        cli
_loop   jmp _loop

screen  .block
clear   ldx #0
        lda #' '
_fill   sta SCREEN,x
        sta SCREEN + $100,x
        sta SCREEN + $200,x
        sta SCREEN + $2e8,x
        inx
        bne _fill
        rts
        .bend

irq     inc VIC_IRQ
        .wait_line LINE + 2
        ldy #0
bar     ldx bar_delay,y
-       dex
        bne -
        lda colours,y
        sta BORDER
        sta BACKGROUND
        iny
        cpy #colours_end - colours
        bne bar
        lda #0
        sta BORDER
        sta BACKGROUND
        ldx phase
        lda sine,x
        sta VIC_SPRITE0_Y
        inc phase
        jmp $ea31

unused  .proc
        lda #1
        rts
        .pend

phase   .byte 0

        .include "intro_fx.s"

        .enc "screen"
title   .text "busgraf intro"
title_end
        .enc "none"

colours
        .for c = 0, c < 8, c += 1
        .byte c * 2 + 1
        .next
colours_end
bar_delay
        .fill colours_end - colours, 8

        .align 256
sine
        .for i = 0, i < 256, i += 1
        .byte 128 + 100 * sin(i * pi / 128)
        .next

        .if DEBUG
        .warn "debug build"
        .byte $ff
        .else
        .byte 0
        .fi
        .binary "intro_logo.bin", 0, 8
        .shift "end"
