        * = $c000
wait    lda $d012
        cmp #$33
        bne wait
        inc $d020
        lda $d012
        rts
