; Opens the top and bottom border: 24 rows in line 249, 25 again after
; line 251, in every frame.
w1      lda $d012
        cmp #249
        bne w1
        lda #$13
        sta $d011
w2      lda $d012
        cmp #252
        bne w2
        lda #$1b
        sta $d011
        jmp w1
