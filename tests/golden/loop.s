        * = $c000
        ldx #3
loop:   dex
        bne loop
        sta $d020
        rts
