// Where the lighting preview's keys sit: the keys of the key view it lights,
// a 6 x 23 grid of them laid out as on the keyboard, the rings around "O", and
// the fixed key orders of the effects that walk over the keys.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qv71t::model {

inline constexpr int kPreviewRows = 6;
inline constexpr int kPreviewColumns = 23;
inline constexpr std::uint8_t kEmptyCell = 255;
inline constexpr int kPreviewRings = 12;
// The 105 keys of the key position table, then Fn, then G1-G9.
inline constexpr int kPreviewKeyCount = 105 + 1 + 9;

// Grid column 0 holds G1-G5 down the left edge; columns 1-15 the main block
// (one column per key width unit, so wide keys fill several cells); 16-18 the
// navigation block; 19-22 the numeric pad, with G6-G9 above it in row 0.
using PreviewGrid = std::array<std::array<std::uint8_t, kPreviewColumns>, kPreviewRows>;

struct PreviewCell {
    int row = 0;
    int column = 0;
};

// Key view control id of preview key `key` (0 .. kPreviewKeyCount - 1).
int previewKeyControl(int key);
// Preview key of a control id, -1 when the preview does not light it.
int previewKeyOfControl(int controlId);

// Every cell holds the preview key shown there, or kEmptyCell.
const PreviewGrid& previewGrid();
// The first cell of a key in row-major order; a key spanning cells takes its
// colour from there.
PreviewCell previewAnchor(int key);
// Ring of a key around "O": 0 for "O" alone, then one more for each cell of
// distance (the larger of the row and column distance), at most 11.
int previewRing(int key);

// Fixed key orders: a left-to-right sweep (mode 3 and the phase offsets of
// mode 11), and a scattered sequence of the 105 table keys (mode 10).
std::span<const std::uint8_t> sweepOrder();
std::span<const std::uint8_t> starlightSequence();
// Cells from which the spreading effects start, in turn.
std::span<const PreviewCell> spreadStarts();

} // namespace qv71t::model
