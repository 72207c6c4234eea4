; An interrupt every 25 lines from line 50 to line 300; the main loop waits.
        * = $c000
        sei
        lda #<irq
        sta $fffe
        lda #>irq
        sta $ffff
        ldx #0
        stx index
        lda lows
        sta $d012
        lda highs
        sta $d011
        lda #1
        sta $d01a
        cli
        jmp *
irq     lda #1
        sta $d019
        ldx index
        inx
        cpx #11
        bne +
        ldx #0
+       stx index
        lda lows,x
        sta $d012
        lda highs,x
        sta $d011
        rti
index   = $02
lows    .byte 50, 75, 100, 125, 150, 175, 200, 225, 250, 275 & 255, 300 & 255
highs   .byte $1b, $1b, $1b, $1b, $1b, $1b, $1b, $1b, $1b, $9b, $9b
