// The machine as the KERNAL hands it over to a program at SYS: busgraf's
// stand-in for the BASIC and KERNAL ROMs (standin.s), the start state of
// --kernal, and what the KERNAL's entries do that a run sees: the text
// CHROUT prints and the ends of the run.
#pragma once

#include <cstdint>

#include "machine/c64.h"

// The stand-in's two images, BASIC's and the KERNAL's; no character ROM.
const rom_set &standin_roms();

// The end of a run that the KERNAL's entries make: at RESET, at BRK's
// routine, back in BASIC (its READY or warm start), at LOAD.
enum class kernal_end : unsigned char { none, reset, brk, basic, load };

// The addresses the machine acts at where an instruction starts there
// while the ROM that holds them shows: CHROUT, and the ends.
inline constexpr std::uint16_t kernal_hooks[] = {0xffd2, 0xfce2, 0xfe66, 0xa474,
                                                 0xe37b, 0xffd5, 0xe16f};

// Marks the hooks in the map, to act wherever their ROM shows.
void hook_kernal(c64 &m, std::uint16_t *cells);

// What the machine does where an instruction starts at hooked address pc,
// A given: CHROUT adds A to the printed text; the others end the run.
kernal_end act_at_hook(c64 &m, std::uint16_t pc, std::uint8_t a);

// Where SYS returns to: an RTS or RTI that brings PC there ends the run.
constexpr std::uint16_t sys_return = 0xe147;

// The address of the BRK that BRK's routine was reached from, as the
// stack holds it (S given) under the registers $ff48 saved; and the name
// LOAD was given, at ($bb), its length in $b7.
std::uint16_t brk_address(const c64 &m, const std::uint16_t *cells, std::uint8_t s);
std::vector<std::uint8_t> load_name(const c64 &m, const std::uint16_t *cells);

// SYS's return address pushed on the stack from S = s, as SYS's JSR pushes
// it; gives S after.
std::uint8_t push_sys_return(c64 &m, std::uint16_t *cells, std::uint8_t s);

// The machine as BASIC hands it to a program at SYS, the run starting in
// the cycle at position start: the vectors at $0314-$0333 as RESTOR sets
// them, both CIAs as IOINIT leaves them (CIA 1's timer A started 100
// cycles before), $d019's raster latch set on the 6569, what the KERNAL
// and BASIC set that a program may read, the screen blank and the colour
// RAM light blue, and SYS's return address on the stack for S = $f6.
void hand_over(c64 &m, std::uint16_t *cells, long long start);
