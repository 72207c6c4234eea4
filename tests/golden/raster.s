        * = $c000
        sei
        lda #$35
        sta $01
        lda #<irq
        sta $fffe
        lda #>irq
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
irq     inc $d020
        asl $d019
done    rti
