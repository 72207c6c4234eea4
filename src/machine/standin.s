; busgraf's stand-in for the BASIC and KERNAL ROMs of the C64, in 64tass's
; syntax (busgraf reads it too). Where no ROM image is given, --kernal maps
; these 16 KiB where the ROMs would be: $a000-$bfff, then $e000-$ffff.
; Every address not set below holds an RTS. The machine acts at some
; addresses as an instruction starts there (src/machine/kernal.cc): CHROUT
; prints A; BRK's routine, BASIC's READY and warm start, LOAD and RESET end
; the run. Everything else is the code here, at the cycles of its own
; instructions.

        * = $a000
basic   .word $e394, warm          ; BASIC's cold and warm starts
        .fill $a474 - *, $60
ready   rts                         ; $a474: the run ends, back in BASIC
        .fill $c000 - *, $60
        * = $e000

; ---- $e000-$ffff --------------------------------------------------------
        .fill $e147 - *, $60
sys_return                          ; $e147: where SYS returns to
        rts
        .fill $e16f - *, $60
basic_load                          ; $e16f: BASIC's LOAD ends the run
        rts
        .fill $e37b - *, $60
warm    rts                         ; $e37b: BASIC's warm start ends it too

        .fill $ea31 - *, $60
; $ea31, the default IRQ routine at ($0314): the jiffy clock at $a0-$a2
; counted, CIA 1's flags read (and cleared), out through $ea81. Not the
; real routine's cursor and keyboard work.
irq_routine
        inc $a2
        bne +
        inc $a1
        bne +
        inc $a0
+       lda $dc0d
        jmp irq_end
        .fill $ea81 - *, $60
irq_end pla                         ; $ea81
        tay
        pla
        tax
        pla
        rti

        .fill $fce2 - *, $60
reset   rts                         ; $fce2: RESET ends the run

        .fill $fd15 - *, $60
; $fd15, RESTOR: the vectors at $0314-$0333 as the KERNAL has them.
restor  ldx #$1f
-       lda vectors,x
        sta $0314,x
        dex
        bpl -
        clc
        rts
        .fill $fd30 - *, $60
vectors .word irq_routine, brk_routine, nmi_routine  ; $fd30
        .word $f34a, $f291, $f20e, $f250, $f333, $f157, $f1ca, $f6ed
        .word $f13e, $f32f, brk_routine, $f4a5, $f5ed

        .fill $fda3 - *, $60
; $fda3, IOINIT: the CIAs, the SID's volume and the port as the KERNAL sets
; them; CIA 1's timer A with the KERNAL's latch, $4025 on PAL ($02a6 = 1)
; and $4295 on NTSC, started and its interrupt enabled; the serial clock
; line low.
ioinit  lda #$7f
        sta $dc0d
        sta $dd0d
        sta $dc00
        lda #$08
        sta $dc0e
        sta $dd0e
        sta $dc0f
        sta $dd0f
        ldx #$00
        stx $dc03
        stx $dd03
        stx $d418
        dex
        stx $dc02
        lda #$07
        sta $dd00
        lda #$3f
        sta $dd02
        lda #$e7
        sta $01
        lda #$2f
        sta $00
        lda $02a6
        beq +
        lda #$25
        sta $dc04
        lda #$40
        jmp ++
+       lda #$95
        sta $dc04
        lda #$42
+       sta $dc05
        lda #$81
        sta $dc0d
        lda $dc0e
        and #$80
        ora #$11
        sta $dc0e
        lda $dd00
        ora #$10
        sta $dd00
        clc
        rts

        .fill $fe43 - *, $60
nmi_entry                           ; $fe43: the hardware's NMI vector
        sei
        jmp ($0318)
; $fe47, the default NMI routine at ($0318): CIA 2's interrupts masked
; and its flags read, then the mask in $02a1 written back (none: the
; KERNAL's RS-232 and STOP-key work is not done), out through $febc.
nmi_routine
        pha
        txa
        pha
        tya
        pha
        lda #$7f
        sta $dd0d
        ldy $dd0d
        lda $02a1
        sta $dd0d
        jmp nmi_end
        .fill $fe66 - *, $60
brk_routine                         ; $fe66: BRK's routine ends the run
        rts
        .fill $febc - *, $60
nmi_end pla                         ; $febc
        tay
        pla
        tax
        pla
        rti

        .fill $ff48 - *, $60
; $ff48: the hardware's IRQ and BRK vector, as the KERNAL's: the registers
; saved, then on through ($0316) for a BRK, ($0314) for an IRQ, 29 cycles
; after the interrupt's sequence.
irq_entry
        pha
        txa
        pha
        tya
        pha
        tsx
        lda $0104,x
        and #$10
        beq +
        jmp ($0316)
+       jmp ($0314)

; Routines of the jump table that do more than return with carry clear.
getin   lda #0                      ; no key
        clc
        rts
setnam  sta $b7                     ; the name's length and where it is
        stx $bb
        sty $bc
        clc
        rts
setlfs  sta $b8                     ; the file, the device, the secondary address
        stx $ba
        sty $b9
        clc
        rts
rdtim   lda $a2                     ; the jiffy clock
        ldx $a1
        ldy $a0
        clc
        rts
settim  sta $a2
        stx $a1
        sty $a0
        clc
        rts

        .fill $ff81 - *, $60
; $ff81-$fff3: the jump table, an entry each 3 bytes. Those not named
; return with carry clear.
        clc                         ; CINT
        rts
        .byte $60
        jmp ioinit                  ; IOINIT
        clc                         ; RAMTAS
        rts
        .byte $60
        jmp restor                  ; RESTOR
        .rept 12                    ; VECTOR to UNLSN
        clc
        rts
        .byte $60
        .next
        .rept 3                     ; LISTEN, TALK, READST
        clc
        rts
        .byte $60
        .next
        jmp setlfs                  ; SETLFS
        jmp setnam                  ; SETNAM
        .rept 6                     ; OPEN to CHRIN
        clc
        rts
        .byte $60
        .next
        clc                         ; CHROUT: the machine prints A
        rts
        .byte $60
        clc                         ; LOAD: the run ends
        rts
        .byte $60
        clc                         ; SAVE
        rts
        .byte $60
        jmp settim                  ; SETTIM
        jmp rdtim                   ; RDTIM
        clc                         ; STOP
        rts
        .byte $60
        jmp getin                   ; GETIN
        .rept 5                     ; CLALL to IOBASE
        clc
        rts
        .byte $60
        .next

        .fill $fffa - *, $60
        .word nmi_entry, reset, irq_entry
