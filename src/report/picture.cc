#include "report/picture.h"

#include <algorithm>
#include <iterator>

#include "report/png.h"

namespace {

// The VIC's 16 colours, as the field measured them on PAL machines.
const rgb vic_colours[16] = {
    {0x00, 0x00, 0x00},
    {0xff, 0xff, 0xff},
    {0x68, 0x37, 0x2b},
    {0x70, 0xa4, 0xb2},
    {0x6f, 0x3d, 0x86},
    {0x58, 0x8d, 0x43},
    {0x35, 0x28, 0x79},
    {0xb8, 0xc7, 0x6f},
    {0x6f, 0x4f, 0x25},
    {0x43, 0x39, 0x00},
    {0x9a, 0x67, 0x59},
    {0x44, 0x44, 0x44},
    {0x6c, 0x6c, 0x6c},
    {0x9a, 0xd2, 0x84},
    {0x6c, 0x5e, 0xb5},
    {0x95, 0x95, 0x95},
};

constexpr int darker = 16; // the index of a colour's darker shade, BA's mark
constexpr int pixels_per_cycle = 8;

// The 16 colours, then each at half its brightness.
std::vector<rgb> palette() {
    std::vector<rgb> p(std::begin(vic_colours), std::end(vic_colours));
    std::transform(
        std::begin(vic_colours), std::end(vic_colours), std::back_inserter(p), [](const rgb &c) {
            return rgb{static_cast<std::uint8_t>(c[0] / 2), static_cast<std::uint8_t>(c[1] / 2),
                       static_cast<std::uint8_t>(c[2] / 2)};
        });
    return p;
}

} // namespace

void frame_picture::line_ended(const line_record &r) {
    if (r.frame != frame) { // a new frame, none of it reached yet
        frame = r.frame;
        colours.assign(static_cast<std::size_t>(cycles) * static_cast<std::size_t>(lines), 0);
    }
    std::uint8_t *row =
        &colours[static_cast<std::size_t>(r.line) * static_cast<std::size_t>(cycles)];
    for (int c = r.first; c <= r.last; ++c) {
        const screen_colours k = colours_in(r, c);
        const int colour = main_border_in(r, c) ? k.border : k.background;
        const bool shaded = ba_low_in_sample(r, sample_at(r, c), c);
        row[c - 1] = static_cast<std::uint8_t>(colour + (shaded ? darker : 0));
    }
}

bool write_picture(std::FILE *stream, const frame_picture &p) {
    const int width = p.cycles * pixels_per_cycle;
    std::vector<std::uint8_t> pixels;
    // (black where no line was handed over at all)
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(p.lines));
    for (std::size_t k = 0; k < p.colours.size(); ++k)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(k * pixels_per_cycle),
                    pixels_per_cycle, p.colours[k]);
    return write_png(stream, width, p.lines, pixels, palette());
}
