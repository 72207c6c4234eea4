// PNG files of palette pixels, written as every PNG reader takes them: one
// byte a pixel, the image data in deflate's stored blocks, uncompressed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

using rgb = std::array<std::uint8_t, 3>;

// Writes a width by height image, rows top to bottom of palette indices,
// with its palette. False where a write fails.
bool write_png(std::FILE *stream, int width, int height, const std::vector<std::uint8_t> &pixels,
               const std::vector<rgb> &palette);
