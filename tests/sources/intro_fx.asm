; The intro's effects: a scroller, sprites, a colour cycle and a tune's
; tables, in ACME's syntax.

!zone scroller
; Moves the text line one character left and puts the next character in.
scroll  ldx #0
-       lda SCREEN + 40 * 20 + 1,x
        sta SCREEN + 40 * 20,x
        inx
        cpx #39
        bne -
        ldy scroll_at
        lda scroll_text,y
        bne .put
        ldy #0
        sty scroll_at
        lda scroll_text
.put    sta SCREEN + 40 * 20 + 39
        inc scroll_at
        rts
scroll_at !byte 0
scroll_text
        !scr "hello from busgraf, reading acme's sources as they are... "
        !byte 0

!zone sprites
; Eight sprites in a row, their pointers and colours from loops.
SPRITE_DATA = $2000
sprites_on
        ldx #7
-       lda #SPRITE_DATA / 64
        sta SCREEN + $3f8,x
        lda sprite_colours,x
        sta $d027,x
        dex
        bpl -
        ldx #0
        ldy #0
.place  lda sprite_x,y
        sta $d000,x
        lda #$80
        sta $d001,x
        inx
        inx
        iny
        cpy #8
        bne .place
        lda #$ff
        sta $d015
        rts
sprite_colours
        !for s, 0, 7 { !byte (s + 1) & 15 }
sprite_x
        !for s, 0, 7 { !byte 24 + s * 32 }

!zone cycle
; Colours that cycle, from a cosine.
cycle   ldx cycle_at
        lda cycle_table,x
        sta BORDER
        inx
        txa
        and #31
        sta cycle_at
        rts
cycle_at !byte 0
cycle_table
        !for i, 0, 31 {
            !byte int(8 + 7 * cos(float(i) / 16 * 3.14159265)) & 15
        }

!zone tune
; A tune's note table and its steps, as a player would use them.
!macro note .frequency {
        !word .frequency * 17
}
play    ldx tune_at
        lda tune_steps,x
        asl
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
tune_at !byte 0
notes
        +note 262
        +note 294
        +note 330
        +note 349
        +note 392
        +note 440
        +note 494
        +note 523
tune_steps
        !byte 0, 2, 4, 5, 7, 5, 4, 2
tune_steps_end

!zone frames
; Waits for N frames, the raster at LINE each time.
wait_frames
-       +wait_line LINE
        +wait_line LINE + 1
        dex
        bne -
        rts

!if PAL {
        !byte 63                ; cycles a line
} else {
        !byte 65
}
        !fill 4, $ea
        !align 15, 0, 0
sprite_shape
        !for row, 0, 20 {
            !byte $ff, (row * 12) & 255, $ff
        }
        !byte 0
