; The intro's effects: a scroller, sprites, a colour cycle and a tune's
; tables, in 64tass's syntax.

scroller .block
; Moves the text line one character left and puts the next character in.
scroll  ldx #0
-       lda SCREEN + 40 * 20 + 1,x
        sta SCREEN + 40 * 20,x
        inx
        cpx #39
        bne -
        ldy at
        lda text,y
        bne put
        ldy #0
        sty at
        lda text
put     sta SCREEN + 40 * 20 + 39
        inc at
        rts
at      .byte 0
        .enc "screen"
text    .text "hello from busgraf, reading 64tass's sources as they are... "
        .enc "none"
        .byte 0
        .bend

sprites .block
; Eight sprites in a row, their pointers and colours from loops.
DATA    = $2000
on      ldx #7
-       lda #DATA / 64
        sta SCREEN + $3f8,x
        lda colours,x
        sta $d027,x
        dex
        bpl -
        ldx #0
        ldy #0
place   lda xs,y
        sta $d000,x
        lda #$80
        sta $d001,x
        inx
        inx
        iny
        cpy #8
        bne place
        lda #$ff
        sta $d015
        rts
colours
        .for s = 0, s < 8, s += 1
        .byte (s + 1) & 15
        .next
xs
        .for s = 0, s < 8, s += 1
        .byte 24 + s * 32
        .next
        .bend

cycle   .block
; Colours that cycle, from a cosine.
run     ldx at
        lda table,x
        sta BORDER
        inx
        txa
        and #31
        sta at
        rts
at      .byte 0
table
        .for i = 0, i < 32, i += 1
        .byte int(8 + 7 * cos(i * pi / 16)) & 15
        .next
        .bend

; A tune's note table and its steps, as a player would use them.
note    .macro frequency
        .word \frequency * 17
        .endm
play    ldx tune_at
        lda tune_steps,x
        asl a
        tay
        lda notes,y
        sta $d400
        lda notes + 1,y
        sta $d401
        inx
        cpx #tune_steps_end - tune_steps
        bne +
        ldx #0
+       stx tune_at
        rts
tune_at .byte 0
notes
        #note 262
        #note 294
        #note 330
        #note 349
        #note 392
        #note 440
        #note 494
        #note 523
tune_steps
        .byte 0, 2, 4, 5, 7, 5, 4, 2
tune_steps_end

; Waits for N frames, the raster at LINE each time.
wait_frames
-       #wait_line LINE
        #wait_line LINE + 1
        dex
        bne -
        rts

        .if PAL
        .byte 63                ; cycles a line
        .else
        .byte 65
        .fi
        .fill 4, $ea
        .align 16, 0
sprite_shape
        .for row = 0, row < 21, row += 1
        .byte $ff, (row * 12) & 255, $ff
        .next
        .byte 0
