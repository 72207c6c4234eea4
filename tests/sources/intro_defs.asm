; The intro's names and macros.
SCREEN          = $0400
BORDER          = $d020
BACKGROUND      = $d021
VIC_SPRITE0_Y   = $d001
VIC_CTRL1       = $d011
VIC_RASTER      = $d012
VIC_IRQ         = $d019
VIC_IRQ_MASK    = $d01a
CIA1_ICR        = $dc0d
IRQ_VECTOR      = $0314
LINE            = $80
DEBUG           = 0
PAL             = 1

!macro set16 .address, .value {
        lda #<.value
        sta .address
        lda #>.value
        sta .address + 1
}

; Waits for a raster line.
!macro wait_line .line {
-       lda VIC_RASTER
        cmp #.line
        bne -
}
