#include "vic/watch.h"

#include <algorithm>

#include "vic/frame.h"

namespace {

constexpr std::uint8_t den = 0x10, rsel = 0x08, csel = 0x08;
// The border unit's vertical check at the line's end, and the last cycle
// a right compare can come in.
constexpr int line_end_check = 63, last_right_compare = 56;

// The lines of the vertical flip-flop's compares: the top's, where it is
// cleared, and the bottom's, where it is set.
int top_compare_line(std::uint8_t ctrl1) {
    return (ctrl1 & rsel) ? 51 : 55;
}
int bottom_compare_line(std::uint8_t ctrl1) {
    return (ctrl1 & rsel) ? 251 : 247;
}

// Whether the line lies outside the display window's rows (51 to 250, 55
// to 246 with RSEL clear), as RSEL stands in its cycle 63.
bool outside_rows(const line_record &r) {
    const std::uint8_t ctrl1 = sample_at(r, std::min(r.last, line_end_check)).ctrl1;
    return r.line < top_compare_line(ctrl1) || r.line >= bottom_compare_line(ctrl1);
}

// The last cycle in which sample s of the line holds, up to the line's
// last: the one before the next sample's.
int stretch_last(const line_record &r, const vic_sample *s) {
    return s + 1 != r.samples.end() ? std::min(s[1].from - 1, r.last) : r.last;
}

// The border flip-flops' checks in the cycles of the line up to its last,
// from the registers of each cycle: the line's main flip-flop changes, and
// what the border unit did in it. A sample holds from its cycle to the
// next one's; in its stretch come, in this order, the left compare its
// CSEL gives, the right compare, and the line's end check.
void check_border(vic_watch &w) {
    line_record &r = w.line;
    const int line = r.line, last = r.last;
    bool vertical = w.vertical_border, main = w.main_border;
    bool vertical_stayed_clear = !vertical, set_by_right = false;
    int main_cleared = 0, main_set = 0;
    const vic_sample *const end = r.samples.end();
    for (const vic_sample *s = r.samples.begin(); s != end; ++s) {
        const int from = s->from, to = stretch_last(r, s);
        auto in_stretch = [from, to](int c) { return c >= from && c <= to; };
        const int left = left_compare_cycle(s->ctrl2);
        if (in_stretch(left)) {
            vertical = vertical_border_after(vertical, line, s->ctrl1);
            vertical_stayed_clear = vertical_stayed_clear && !vertical;
            const bool was_set = main;
            main = main_border_after_left(main, vertical);
            if (was_set && !main)
                main_cleared = left;
        }
        const int right = right_compare_cycle(s->ctrl2);
        if (in_stretch(right)) {
            if (!main)
                main_set = right;
            main = true;
            set_by_right = true;
        }
        if (in_stretch(line_end_check)) {
            vertical = vertical_border_after(vertical, line, s->ctrl1);
            vertical_stayed_clear = vertical_stayed_clear && !vertical;
        }
    }
    r.made.main_at_start = w.main_border;
    r.made.main_cleared = main_cleared;
    r.made.main_set = main_set;
    w.vertical_border = vertical;
    w.main_border = main;
    if (vertical_stayed_clear && outside_rows(r))
        r.made.border = border_kind::open;
    else if (!set_by_right && last >= last_right_compare)
        r.made.border = border_kind::sides_open;
    else
        r.made.border = border_kind::closed;
}

// The badline, the cycles of BA low and the sprites' fetches of the cycles
// the run went through.
void count_dma(const frame_vic &v, line_record &r) {
    bool badline = false;
    int ba = 0;
    std::uint8_t any_dma = 0;
    const vic_sample *const end = r.samples.end();
    for (const vic_sample *s = r.samples.begin(); s != end; ++s) {
        any_dma |= s->dma;
        if (s->dma == 0 && !s->badline)
            continue; // BA stays high
        const int from = std::max(s->from, r.first), to = stretch_last(r, s);
        // The badline's cycles that the stretch holds.
        const int first = std::max(from, badline_ba_first), last = std::min(to, badline_last);
        badline = badline || (s->badline && first <= last);
        if (s->dma == 0) { // a badline's cycles alone, as ba_low_in has them
            ba += first <= last ? last - first + 1 : 0;
            continue;
        }
        for (int c = from; c <= to; ++c)
            ba += ba_low_in_sample(r, *s, c);
    }
    r.made.badline = badline;
    r.made.ba = ba;
    r.made.sprites = 0;
    if (any_dma == 0)
        return;
    const chip_model &m = model_of(v.model);
    for (int n = 0; n < sprite_count; ++n) {
        const int p = m.pointer_cycle[n];
        if (p >= r.first && p <= r.last && (sample_at(r, p).dma >> n & 1))
            r.made.sprites |= static_cast<std::uint8_t>(1u << n);
    }
}

bool same_state(const vic_sample &a, const vic_sample &b) {
    return a.dma == b.dma && a.badline == b.badline && a.ctrl1 == b.ctrl1 && a.ctrl2 == b.ctrl2;
}

// The line as a plain line, where it is one.
plain_key as_plain(const vic_watch &w) {
    const line_record &r = w.line;
    if (r.samples.size() != 1)
        return {};
    return {true, r.samples[0], r.first, r.last, w.vertical_border, w.main_border};
}

bool alike(const plain_key &a, const plain_key &b) {
    return a.known && b.known && same_state(a.state, b.state) && a.first == b.first &&
           a.last == b.last && a.vertical == b.vertical && a.main == b.main;
}

// What the line's end makes of its samples, and the flip-flops it leaves;
// kept for the next frame where the line is a plain one. (Out of line, so
// that a line made as the frame before made it costs a few instructions.)
[[gnu::noinline]] void make_from_samples(const frame_vic &v, vic_watch &w, const plain_key &plain) {
    check_border(w);
    count_dma(v, w.line);
    if (!plain.known)
        return;
    if (w.last_frame.empty())
        w.last_frame.resize(static_cast<std::size_t>(v.lines));
    w.last_frame[static_cast<std::size_t>(w.line.line)] = {plain, w.line.made, w.vertical_border,
                                                           w.main_border};
}

// The same, as the last frame made the line where it is a plain line like
// that one.
void make_line(const frame_vic &v, vic_watch &w) {
    const plain_key plain = as_plain(w);
    const auto n = static_cast<std::size_t>(w.line.line);
    if (w.careful || n >= w.last_frame.size() || !alike(plain, w.last_frame[n].key))
        return make_from_samples(v, w, plain);
    const plain_line &same = w.last_frame[n];
    w.line.made = same.made;
    w.vertical_border = same.vertical_after;
    w.main_border = same.main_after;
}

// The colour a write to $d020 or $d021 sets: its low four bits.
std::uint8_t colour_of(std::uint8_t value) {
    return static_cast<std::uint8_t>(value & 0x0f);
}

screen_colours colours_of(const frame_vic &v) {
    return {colour_of(v.reg[0x20]), colour_of(v.reg[0x21])};
}

} // namespace

bool vertical_border_after(bool vertical, int line, std::uint8_t ctrl1) {
    if (line == bottom_compare_line(ctrl1))
        return true;
    if (line == top_compare_line(ctrl1) && (ctrl1 & den))
        return false;
    return vertical;
}

bool main_border_after_left(bool main, bool vertical) {
    return main && vertical;
}

int left_compare_cycle(std::uint8_t ctrl2) {
    return (ctrl2 & csel) ? 17 : 18;
}

int right_compare_cycle(std::uint8_t ctrl2) {
    return (ctrl2 & csel) ? 56 : 55;
}

bool ba_low_in_sample(const line_record &r, const vic_sample &s, int c) {
    return ba_low_in(r.windows->of[c], s.dma, s.badline, c);
}

bool main_border_in(const line_record &r, int c) {
    const line_made &m = r.made;
    if (m.main_set && c >= m.main_set)
        return true;
    return m.main_cleared && c >= m.main_cleared ? false : m.main_at_start;
}

bool shown_in_sample(int n) {
    return n == vic_ctrl1 || n == 0x16;
}

screen_colours colours_in(const line_record &r, int c) {
    screen_colours k = r.colours_at_first;
    for (const chip_write &w : r.writes) {
        if (w.cycle >= c)
            break;
        if (w.address == 0xd020)
            k.border = colour_of(w.value);
        else if (w.address == 0xd021)
            k.background = colour_of(w.value);
    }
    return k;
}

const vic_sample &sample_at(const line_record &r, int c) {
    std::size_t k = r.samples.size() - 1;
    while (k > 0 && r.samples[k].from > c)
        --k;
    return r.samples[k];
}

void take_sample(frame_vic &v, int from) {
    per_cycle_list<vic_sample> &samples = v.watch->line.samples;
    const vic_sample s = {from, v.dma, badline_condition(v),
                          static_cast<std::uint8_t>(v.reg[vic_ctrl1] & (den | rsel)),
                          static_cast<std::uint8_t>(v.reg[0x16] & csel)};
    if (!samples.empty() && samples.back().from == from)
        samples.pop_back(); // the state from that cycle on, taken anew
    if (samples.empty() || !same_state(samples.back(), s)) // one holds until the VIC changes
        samples.push_back(s);
}

void close_line(frame_vic &v, int last) {
    vic_watch &w = *v.watch;
    w.line.last = last;
    make_line(v, w);
    if (w.line.last >= w.line.first)
        for (line_watcher *each : w.watchers)
            each->line_ended(w.line);
}

void open_line(frame_vic &v) {
    line_record &r = v.watch->line;
    r.frame = v.frames;
    r.line = v.line;
    r.windows = v.windows;
    r.first = 1;
    r.colours_at_first = colours_of(v);
    r.samples.clear();
    r.writes.clear();
    r.interrupts.clear();
    take_sample(v, 1);
}

void start_watch(frame_vic &v, int first) {
    line_record &r = v.watch->line;
    r.first = first;
    r.colours_at_first = colours_of(v);
    r.writes.clear();
    r.interrupts.clear();
}

void end_watch(frame_vic &v, int next) {
    run_vic_to(v, next - 1);
    close_line(v, next - 1);
}

void note_chip_write(vic_watch &w, int c, std::uint16_t address, std::uint8_t value) {
    w.line.writes.push_back({c, address, value});
}

void note_interrupt(vic_watch &w, int c, bool nmi) {
    w.line.interrupts.push_back({c, nmi});
}
