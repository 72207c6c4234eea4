; A small raster intro in ACME's syntax: a BASIC line, an include of data,
; a raster wait as a macro, a sine table from !for and sin(), colour bars.
!cpu 6510
!to "intro.prg", cbm

!source "intro_defs.asm"

        * = $0801
        !word basic_end, 2026
        !byte $9e
        !text "2064"
        !byte 0
basic_end
        !word 0

        * = $0810
!zone main
start   sei
        lda #$7f
        sta CIA1_ICR
        lda CIA1_ICR
        +set16 IRQ_VECTOR, irq
        lda #<LINE
        sta VIC_RASTER
        lda VIC_CTRL1
        and #$7f
        sta VIC_CTRL1
        lda #1
        sta VIC_IRQ_MASK
        ldx #0
.clear  lda #' '
        sta SCREEN,x
        sta SCREEN + $100,x
        sta SCREEN + $200,x
        sta SCREEN + $2e8,x
        inx
        bne .clear
        ldx #title_end - title - 1
-       lda title,x
        sta SCREEN + 40 * 12 + 12,x
        dex
        bpl -
        cli
.loop   jmp .loop

!zone irq
irq     inc VIC_IRQ
        +wait_line LINE + 2
        ldy #0
.bar    ldx bar_delay,y
-       dex
        bne -
        lda colours,y
        sta BORDER
        sta BACKGROUND
        iny
        cpy #colours_end - colours
        bne .bar
        lda #0
        sta BORDER
        sta BACKGROUND
        ldx phase
        lda sine,x
        sta VIC_SPRITE0_Y
        inc phase
        jmp $ea31

phase   !byte 0

        !source "intro_fx.asm"

title   !scr "busgraf intro"
title_end

colours !for c, 0, 7 { !byte c * 2 + 1 }
colours_end
bar_delay
        !fill colours_end - colours, 8

        !align 255, 0
sine    !for i, 0, 255 {
            !byte 128 + 100 * sin(float(i) / 128 * 3.14159265)
        }

!if DEBUG {
        !warn "debug build"
        !byte $ff
} else {
        !byte 0
}
        !binary "intro_logo.bin", 16
        !pet "end", 0
