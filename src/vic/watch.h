// The frame's VIC as a run watches it, line by line: the BA and border
// state each cycle of a line had, the two border flip-flops, and what the
// CPU did to the chips in the line, handed on as a record at each line's
// end.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "vic/ba.h"

struct frame_vic;

// What the VIC's BA and border unit were from one cycle of a line on,
// until the next sample's.
struct vic_sample {
    int from;           // the cycle from which it holds
    std::uint8_t dma;   // the sprites' DMA, bit n for sprite n
    bool badline;       // the badline condition
    std::uint8_t ctrl1; // $d011's DEN and RSEL
    std::uint8_t ctrl2; // $d016's CSEL
};

// Whether a write to VIC register n can change what a sample holds: $d011
// and $d016 (the sprites' DMA changes in the VIC's own halves).
bool shown_in_sample(int n);

// The border's and the background's colours.
struct screen_colours {
    std::uint8_t border;     // $d020's
    std::uint8_t background; // $d021's
};

// A write of the CPU to a register of the VIC or a CIA, under the
// register's own address (the mirrors' writes too).
struct chip_write {
    int cycle;
    std::uint16_t address;
    std::uint8_t value;
};

// The first cycle of an interrupt's sequence.
struct interrupt_start {
    int cycle;
    bool nmi; // else the IRQ
};

// What a line holds at most one of a cycle, in the order of their cycles:
// room for every cycle of the longest line and one more (a write's sample
// in the line's last cycle holds from the cycle after it). Kept in the
// record, not allocated, as each line fills them anew.
template <typename T> struct per_cycle_list {
    T items[max_line_cycles + 1];
    int count = 0;
    const T *begin() const {
        return items;
    }
    const T *end() const {
        return items + count;
    }
    std::size_t size() const {
        return static_cast<std::size_t>(count);
    }
    bool empty() const {
        return count == 0;
    }
    const T &operator[](std::size_t k) const {
        return items[k];
    }
    const T &back() const {
        return items[count - 1];
    }
    void clear() {
        count = 0;
    }
    void pop_back() {
        --count;
    }
    void push_back(const T &item) {
        assert(count < max_line_cycles + 1);
        if (count < max_line_cycles + 1) // (a line has no more cycles: never full)
            items[count++] = item;
    }
};

// What the border unit did in a line.
enum class border_kind : unsigned char { closed, open, sides_open };

// What a line's end makes of its samples.
struct line_made {
    bool badline;         // the condition held in a cycle of 12 to 54
    int ba;               // the cycles of first to last in which BA was low
    std::uint8_t sprites; // those whose data the VIC fetched in the line
    border_kind border;
    // The main border flip-flop: as the line began, and the cycles from
    // which it was cleared and set in it (0: not).
    bool main_at_start;
    int main_cleared;
    int main_set;
};

// One raster line as the VIC made it, and what it tells.
struct line_record {
    long long frame; // counted as frame_vic counts them
    int line;
    const sprite_windows *windows; // the model's
    int first; // the first cycle the run went through: 1 but in the run's first line
    int last;  // the last cycle made: the line's cycles, or where the run ended
    screen_colours colours_at_first;    // as they stood when cycle first began
    per_cycle_list<vic_sample> samples; // the first from 1
    per_cycle_list<chip_write> writes;
    per_cycle_list<interrupt_start> interrupts;
    line_made made; // at the line's end
};

// Whoever is handed the lines of a run.
struct line_watcher {
    virtual void line_ended(const line_record &r) = 0;

  protected:
    ~line_watcher() = default;
};

// A line that kept one state from its first cycle to its last: what its
// end makes follows from its number, that state, its first and last cycles
// and the flip-flops as it began. The watch keeps each line of the frame
// as the last frame made it, where it was such a line, and makes the line
// the same where it is alike, without the checks.
struct plain_key {
    bool known;       // false: not such a line
    vic_sample state; // from 1
    int first, last;
    bool vertical, main; // the flip-flops as it began
};
struct plain_line {
    plain_key key;
    line_made made;
    bool vertical_after, main_after;
};

// A VIC's watch: the line it is in, so far, the flip-flops as it began,
// and who is handed each line at its end (nobody before the run starts).
// Careful, it makes every line from its samples (the tests' twin).
struct vic_watch {
    line_record line;
    bool vertical_border;
    bool main_border;
    std::vector<line_watcher *> watchers;
    std::vector<plain_line> last_frame; // by line, from the first line closed on
    bool careful;
};

// The vertical border flip-flop after a check (cycle 63, and the left
// compare's): set in the line of the bottom compare (251, 247 with RSEL
// clear), cleared in that of the top compare (51, 55 with RSEL clear)
// where DEN is set.
bool vertical_border_after(bool vertical, int line, std::uint8_t ctrl1);

// The main border flip-flop after the left compare: cleared where the
// vertical one is clear.
bool main_border_after_left(bool main, bool vertical);

// The cycle of the left compare (17, 18 with CSEL clear) and of the right
// compare (56, 55 with CSEL clear), CSEL as $d016 shows it in the cycle:
// the VIC's checks of the cycles in order, the vertical flip-flop's coming
// first in the left compare's.
int left_compare_cycle(std::uint8_t ctrl2);
int right_compare_cycle(std::uint8_t ctrl2);

// Whether BA was low in cycle c of the line, s the sample that holds there.
bool ba_low_in_sample(const line_record &r, const vic_sample &s, int c);

// Whether the main border flip-flop was set in cycle c of the line, after
// the VIC's half of it.
bool main_border_in(const line_record &r, int c);

// The colours in cycle c of the line, from first on: as the last of the
// CPU's writes to $d020 and $d021 before the cycle left them.
screen_colours colours_in(const line_record &r, int c);

// The sample that holds in cycle c of the line.
const vic_sample &sample_at(const line_record &r, int c);

// The VIC's state from cycle from of its line on, as a sample.
void take_sample(frame_vic &v, int from);

// Closes the VIC's line as made up to cycle last: the border flip-flops'
// checks, the record made and handed on; then opens the next one, where
// the VIC has moved on.
void close_line(frame_vic &v, int last);
void open_line(frame_vic &v);

// The run's start and end: its first line from cycle first on, the writes
// and interrupts before it not the run's; its last line up to the cycle
// before next, closed and handed on.
void start_watch(frame_vic &v, int first);
void end_watch(frame_vic &v, int next);

// What the CPU did in the watched VIC's line: a write to a chip's
// register, an interrupt's sequence begun, in cycle c.
void note_chip_write(vic_watch &w, int c, std::uint16_t address, std::uint8_t value);
void note_interrupt(vic_watch &w, int c, bool nmi);
