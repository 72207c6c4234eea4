#include "machine/kernal.h"

#include <algorithm>
#include <iterator>

namespace {

// standin.s as 64tass and busgraf assemble it: every byte not in a piece
// here an RTS ($60). The tests assemble the source and compare. The bytes
// are in place, as pointers would be relocations for the loader of every
// run, a chart's too.
struct rom_piece {
    std::uint16_t address;
    unsigned length;
    char bytes[185];
};
const rom_piece standin_pieces[] = {
    {0xa000, 4,   "\x94\xe3\x7b\xe3"                                                },
    {0xea31, 16,  "\xe6\xa2\xd0\x06\xe6\xa1\xd0\x02\xe6\xa0\xad\x0d\xdc\x4c\x81\xea"},
    {0xea81, 6,   "\x68\xa8\x68\xaa\x68\x40"                                        },
    {0xfd15, 12,  "\xa2\x1f\xbd\x30\xfd\x9d\x14\x03\xca\x10\xf7\x18"                },
    {0xfd30, 32,
     "\x31\xea\x66\xfe\x47\xfe\x4a\xf3\x91\xf2\x0e\xf2\x50\xf2\x33\xf3"
     "\x57\xf1\xca\xf1\xed\xf6\x3e\xf1\x2f\xf3\x66\xfe\xa5\xf4\xed\xf5"             },
    {0xfda3, 107,
     "\xa9\x7f\x8d\x0d\xdc\x8d\x0d\xdd\x8d\x00\xdc\xa9\x08\x8d\x0e\xdc"
     "\x8d\x0e\xdd\x8d\x0f\xdc\x8d\x0f\xdd\xa2\x00\x8e\x03\xdc\x8e\x03"
     "\xdd\x8e\x18\xd4\xca\x8e\x02\xdc\xa9\x07\x8d\x00\xdd\xa9\x3f\x8d"
     "\x02\xdd\xa9\xe7\x85\x01\xa9\x2f\x85\x00\xad\xa6\x02\xf0\x0a\xa9"
     "\x25\x8d\x04\xdc\xa9\x40\x4c\xf3\xfd\xa9\x95\x8d\x04\xdc\xa9\x42"
     "\x8d\x05\xdc\xa9\x81\x8d\x0d\xdc\xad\x0e\xdc\x29\x80\x09\x11\x8d"
     "\x0e\xdc\xad\x00\xdd\x09\x10\x8d\x00\xdd\x18"                                 },
    {0xfe43, 26,
     "\x78\x6c\x18\x03\x48\x8a\x48\x98\x48\xa9\x7f\x8d\x0d\xdd\xac\x0d"
     "\xdd\xad\xa1\x02\x8d\x0d\xdd\x4c\xbc\xfe"                                     },
    {0xfebc, 6,   "\x68\xa8\x68\xaa\x68\x40"                                        },
    {0xff48, 184,
     "\x48\x8a\x48\x98\x48\xba\xbd\x04\x01\x29\x10\xf0\x03\x6c\x16\x03"
     "\x6c\x14\x03\xa9\x00\x18\x60\x85\xb7\x86\xbb\x84\xbc\x18\x60\x85"
     "\xb8\x86\xba\x84\xb9\x18\x60\xa5\xa2\xa6\xa1\xa4\xa0\x18\x60\x85"
     "\xa2\x86\xa1\x84\xa0\x18\x60\x60\x60\x18\x60\x60\x4c\xa3\xfd\x18"
     "\x60\x60\x4c\x15\xfd\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60"
     "\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60"
     "\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18"
     "\x60\x60\x4c\x67\xff\x4c\x5f\xff\x18\x60\x60\x18\x60\x60\x18\x60"
     "\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60"
     "\x18\x60\x60\x4c\x77\xff\x4c\x6f\xff\x18\x60\x60\x4c\x5b\xff\x18"
     "\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x18\x60\x60\x60\x60"
     "\x60\x60\x43\xfe\xe2\xfc\x48\xff"                                             },
};

std::vector<std::uint8_t> image_of(std::uint16_t first) {
    std::vector<std::uint8_t> image(0x2000, 0x60);
    for (const rom_piece &p : standin_pieces)
        if (p.address >= first && p.address < first + 0x2000)
            std::copy(p.bytes, p.bytes + p.length, image.begin() + (p.address - first));
    return image;
}

// The registers IOINIT ($fda3) writes that the run can tell apart, in its
// order: the interrupts masked, the timers stopped in one-shot mode, the
// ports, the SID's volume, CIA 1's timer A with the KERNAL's latch
// started, and the serial clock line low.
struct register_write {
    std::uint16_t address;
    std::uint8_t value;
};
const register_write ioinit_before_latch[] = {
    {0xdc0d, 0x7f},
    {0xdd0d, 0x7f},
    {0xdc00, 0x7f},
    {0xdc0e, 0x08},
    {0xdd0e, 0x08},
    {0xdc0f, 0x08},
    {0xdd0f, 0x08},
    {0xdc03, 0x00},
    {0xdd03, 0x00},
    {0xdc02, 0xff},
    {0xdd00, 0x07},
    {0xdd02, 0x3f},
};
const register_write ioinit_after_latch[] = {
    {0xdc0d, 0x81},
    {0xdc0e, 0x11},
    {0xdd00, 0x17},
};

void write_all(c64 &m, const register_write *first, const register_write *last) {
    for (; first != last; ++first)
        write_cia(cia_at(m, first->address), first->address & 0x0f, first->value);
}

// The KERNAL's latch for timer A: a sixtieth of a second on NTSC, 1/59.98 on PAL.
std::uint16_t kernal_latch(model_id model) {
    return model == model_id::vic_6569 ? 0x4025 : 0x4295;
}

// What the KERNAL and BASIC set that a program may read: the start of
// BASIC, the end of its program and variables, the top of memory, the
// screen's page, the cursor's colour, the last device, PAL or NTSC, and
// BASIC's vectors at $0300.
struct variable {
    std::uint16_t address;
    std::uint8_t value;
};
const variable basic_variables[] = {
    {0x2b,   0x01},
    {0x2c,   0x08},
    {0x2d,   0x03},
    {0x2e,   0x08},
    {0x2f,   0x03},
    {0x30,   0x08},
    {0x31,   0x03},
    {0x32,   0x08},
    {0x33,   0x00},
    {0x34,   0xa0},
    {0x37,   0x00},
    {0x38,   0xa0},
    {0xba,   0x08},
    {0x0281, 0x00},
    {0x0282, 0x08},
    {0x0283, 0x00},
    {0x0284, 0xa0},
    {0x0286, 0x0e},
    {0x0288, 0x04},
    {0x0300, 0x8b},
    {0x0301, 0xe3},
    {0x0302, 0x83},
    {0x0303, 0xa4},
    {0x0304, 0x7c},
    {0x0305, 0xa5},
    {0x0306, 0x1a},
    {0x0307, 0xa7},
    {0x0308, 0xe4},
    {0x0309, 0xa7},
    {0x030a, 0x86},
    {0x030b, 0xae},
};

} // namespace

void hook_kernal(c64 &m, std::uint16_t *cells) {
    set_hooks(m.map, cells, kernal_hooks,
              static_cast<int>(sizeof kernal_hooks / sizeof kernal_hooks[0]));
}

const rom_set &standin_roms() {
    static const rom_set roms = {image_of(0xa000), image_of(0xe000), {}};
    return roms;
}

kernal_end act_at_hook(c64 &m, std::uint16_t pc, std::uint8_t a) {
    switch (pc) {
    case 0xffd2:
        m.printed.push_back(a);
        return kernal_end::none;
    case 0xfce2:
        return kernal_end::reset;
    case 0xfe66:
        return kernal_end::brk;
    case 0xffd5:
    case 0xe16f:
        return kernal_end::load;
    default:
        return kernal_end::basic;
    }
}

std::uint16_t brk_address(const c64 &m, const std::uint16_t *cells, std::uint8_t s) {
    const std::uint16_t under = static_cast<std::uint16_t>(0x100 | s);
    const std::uint16_t pushed =
        static_cast<std::uint16_t>(peek_cell(m, cells, static_cast<std::uint16_t>(under + 5)) |
                                   peek_cell(m, cells, static_cast<std::uint16_t>(under + 6)) << 8);
    return static_cast<std::uint16_t>(pushed - 2);
}

std::vector<std::uint8_t> load_name(const c64 &m, const std::uint16_t *cells) {
    const std::uint16_t at =
        static_cast<std::uint16_t>(peek_cell(m, cells, 0xbb) | peek_cell(m, cells, 0xbc) << 8);
    std::vector<std::uint8_t> name;
    for (unsigned k = 0; k < peek_cell(m, cells, 0xb7); ++k)
        name.push_back(peek_cell(m, cells, static_cast<std::uint16_t>(at + k)));
    return name;
}

std::uint8_t push_sys_return(c64 &m, std::uint16_t *cells, std::uint8_t s) {
    const std::uint16_t pushed = sys_return - 1; // as JSR leaves it
    const std::uint8_t below = static_cast<std::uint8_t>(s - 1);
    store_byte(m, cells, static_cast<std::uint16_t>(0x100 | s),
               static_cast<std::uint8_t>(pushed >> 8));
    store_byte(m, cells, static_cast<std::uint16_t>(0x100 | below),
               static_cast<std::uint8_t>(pushed));
    return static_cast<std::uint8_t>(s - 2);
}

void hand_over(c64 &m, std::uint16_t *cells, long long start) {
    for (const variable &v : basic_variables)
        store_byte(m, cells, v.address, v.value);
    store_byte(m, cells, 0x02a6, m.vic.model == model_id::vic_6569 ? 1 : 0);
    for (unsigned k = 0; k < 0x20; ++k) // RESTOR's table at $fd30
        store_byte(m, cells, static_cast<std::uint16_t>(0x0314 + k),
                   standin_roms().kernal[0x1d30 + k]);
    for (unsigned k = 0; k < 1000; ++k)
        store_byte(m, cells, static_cast<std::uint16_t>(0x0400 + k), 0x20);
    std::fill(std::begin(m.colour), std::end(m.colour), 0x0e);
    push_sys_return(m, cells, 0xf8);
    // IOINIT's writes, 100 cycles before the start.
    const long long written = start - 100;
    m.cia1 = reset_cia(m.cia1.model, m.cia1.tod_period, written);
    m.cia2 = reset_cia(m.cia2.model, m.cia2.tod_period, written);
    write_all(m, std::begin(ioinit_before_latch), std::end(ioinit_before_latch));
    const std::uint16_t latch = kernal_latch(m.vic.model);
    write_cia(m.cia1, cia_ta_low, static_cast<std::uint8_t>(latch));
    write_cia(m.cia1, cia_ta_high, static_cast<std::uint8_t>(latch >> 8));
    write_all(m, std::begin(ioinit_after_latch), std::end(ioinit_after_latch));
    run_cia_to(m.cia1, start - 1);
    run_cia_to(m.cia2, start - 1);
    m.nmi_seen_to = start - 1;
    if (m.vic.model == model_id::vic_6569)
        m.vic.latches |= 0x01; // the KERNAL's PAL test leaves the latch set
    note_earliest_interrupts(m);
}
