        * = $c000
        sei
        lda #<first
        sta $fffe
        lda #>first
        sta $ffff
        lda #$01
        sta $d01a
        lda #$80
        sta $d012
        lda #$1b
        sta $d011
        cli
loop    inx
        jmp loop

; The first interrupt comes with the main loop's jitter. It points the
; vector at the second, asks for it a line later and waits for it in NOPs,
; so that the second comes with a jitter of one cycle at most.
first   lda #<second
        sta $fffe
        lda #>second
        sta $ffff
        inc $d012
        asl $d019
        tsx
        cli
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop

; The second: a delay to the line's end, where a read of $d012 tells the
; last cycle of jitter, which a branch of 2 or 3 cycles removes.
second  txs
        asl $d019
        ldx #7
wait    dex
        bne wait
        nop
        lda $d012
        cmp $d012
        beq stable
stable  inc $d020
        rti
