#include "report/png.h"

#include <algorithm>

namespace {

using bytes = std::vector<std::uint8_t>;

// The CRC of PNG's chunks (ISO 3309, as zlib's crc32), a bit at a time:
// the chunks of one picture are a few hundred kilobytes.
std::uint32_t crc32(const bytes &data, std::size_t from) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t k = from; k < data.size(); ++k) {
        crc ^= data[k];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// zlib's check of the data before compression.
std::uint32_t adler32(const bytes &data) {
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void put_u32(bytes &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: its length, its type, its data and the CRC of type and data.
void put_chunk(bytes &out, const char type[5], const bytes &data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32(out, from));
}

// A zlib stream of stored blocks, each of up to 65535 bytes.
bytes stored(const bytes &raw) {
    bytes z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        const auto len = static_cast<std::uint16_t>(n);
        const auto nlen = static_cast<std::uint16_t>(~len);
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(len));
        z.push_back(static_cast<std::uint8_t>(len >> 8));
        z.push_back(static_cast<std::uint8_t>(nlen));
        z.push_back(static_cast<std::uint8_t>(nlen >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    put_u32(z, adler32(raw));
    return z;
}

} // namespace

bool write_png(std::FILE *stream, int width, int height, const std::vector<std::uint8_t> &pixels,
               const std::vector<rgb> &palette) {
    bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bytes header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits of palette index a pixel
    put_chunk(out, "IHDR", header);
    bytes colours;
    for (const rgb &c : palette)
        colours.insert(colours.end(), c.begin(), c.end());
    put_chunk(out, "PLTE", colours);
    bytes raw; // each row after its filter byte, 0: none
    const auto w = static_cast<std::size_t>(width);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + static_cast<std::ptrdiff_t>(row * w),
                   pixels.begin() + static_cast<std::ptrdiff_t>((row + 1) * w));
    }
    put_chunk(out, "IDAT", stored(raw));
    put_chunk(out, "IEND", {});
    return std::fwrite(out.data(), 1, out.size(), stream) == out.size();
}
