/*
 * Builds one fixed picture of the keyboard from the key position table and answers lookups from
 * it. buildGrid() first places the table keys, Fn and the G keys in cells, then derives anchors
 * and rings from the filled cells, so placement has to be finished before that step. The accessors
 * read this shared constant grid. The sweep order and the spread starts are worked out from
 * previewAnchor(), so their first use also builds the grid; the starlight sequence is pure
 * arithmetic and needs no grid.
 */
#include "model/lighting/preview_layout.h"

#include "model/lighting/key_positions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv71t::model {
namespace {

constexpr int kFnKey = 105;
constexpr int kFirstGKey = 106;
constexpr int kGColumn = 0;
constexpr int kMainColumn = 1;         // first grid column of the main block
constexpr int kNavColumn = 16;         // first grid column of the navigation block
constexpr int kPadColumn = 19;         // first grid column of the numeric pad
constexpr int kFirstNavKeyColumn = 14; // lighting grid columns of the blocks
constexpr int kFirstPadKeyColumn = 17;
constexpr int kMainUnits = 15;

// Width in quarter units of the main block keys wider than one unit.
int mainBlockQuarters(int row, int column) {
    struct Wide {
        int row, column, quarters;
    };
    // Quarter units keep all widths whole: 6 is one and a half units, 25 is six and a quarter. A
    // key not listed here is one unit, 4 quarters, wide.
    static constexpr Wide kWide[] = {{1, 13, 8}, {2, 0, 6}, {2, 13, 6},  {3, 0, 7},
                                     {3, 13, 9}, {4, 0, 5}, {4, 13, 11}, {5, 0, 5},
                                     {5, 1, 5},  {5, 2, 5}, {5, 3, 25}};
    for (const Wide& w : kWide)
        if (w.row == row && w.column == column)
            return w.quarters;
    return 4;
}

// Left edge of a function-row key in quarter units: Esc, a gap, then F1-F4,
// F5-F8 and F9-F12 in groups with half-unit gaps.
int functionRowQuarters(int column) {
    if (column == 0)
        return 0;
    if (column <= 4)
        return 4 * (1 + column);
    // Column 4 spans 20 to 24 and column 5 starts at 26, which leaves the half-unit gap; column 12
    // spans 56 to 60 and so ends exactly at the fifteenth unit.
    if (column <= 8)
        return 4 * column + 6;
    return 4 * (2 + column);
}

// All three side arrays are indexed by preview key, the same number that the cells hold.
struct Grid {
    PreviewGrid cells;
    std::array<PreviewCell, kPreviewKeyCount> anchors{};
    std::array<int, kPreviewKeyCount> rings{};
    std::array<int, kPreviewKeyCount> controls{};
};

// No bounds check: callers pass a row and column inside the grid. A later key overwrites an
// earlier one in the same cell.
void put(Grid& g, int row, int column, int key) {
    g.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
        static_cast<std::uint8_t>(key);
}

// Main block key from `left` to `left + width` quarter units: it fills every
// unit cell whose middle it covers.
void putMainBlock(Grid& g, int row, int leftQuarters, int widthQuarters, int key) {
    for (int unit = 0; unit < kMainUnits; ++unit) {
        const int middle = 4 * unit + 2;
        // The left edge counts and the right edge does not, so two keys that touch cannot claim
        // the same cell. A key spanning 0 to 6 covers middle 2 but not 6, and its neighbour
        // starting at 6 takes that cell. Middles are 4 apart, so a key at least 4 wide inside the
        // block gets at least one cell.
        if (middle >= leftQuarters && middle < leftQuarters + widthQuarters)
            put(g, row, kMainColumn + unit, key);
    }
}

Grid buildGrid() {
    Grid g;
    // Has to come before any placement, because 0 is a valid preview key and cannot stand for an
    // empty cell.
    for (auto& row : g.cells)
        row.fill(kEmptyCell);

    struct Spot {
        int row, column, key;
    };
    // Main block keys below the function row are collected first, since the left edge of each
    // depends on the widths of the keys before it in its row.
    std::vector<Spot> main;
    const auto table = keyPositionTable();
    for (const KeyPosition& k : table) {
        g.controls[static_cast<std::size_t>(k.index)] = k.controlId;
        if (k.column >= kFirstPadKeyColumn) {
            const int column = kPadColumn + k.column - kFirstPadKeyColumn;
            // The table puts this key in the second pad column, so the extra cell is the one to
            // its left: grid columns 19 and 20.
            if (k.row == 5 && k.column == kFirstPadKeyColumn + 1) { // 0 is two units wide
                put(g, k.row, column - 1, k.index);
                put(g, k.row, column, k.index);
            } else if (k.column == kFirstPadKeyColumn + 3 && (k.row == 2 || k.row == 4)) {
                put(g, k.row, column, k.index); // + and Enter are two rows high
                put(g, k.row + 1, column, k.index);
            } else {
                put(g, k.row, column, k.index);
            }
        } else if (k.column >= kFirstNavKeyColumn) {
            put(g, k.row, kNavColumn + k.column - kFirstNavKeyColumn, k.index);
        } else if (k.row == 0) {
            putMainBlock(g, 0, functionRowQuarters(k.column), 4, k.index);
        } else {
            main.push_back({k.row, k.column, k.index});
        }
    }
    g.controls[kFnKey] = kFnControlId;
    // Fn is not in the table. It joins the list before the sort so that its width also shifts the
    // keys to its right.
    main.push_back({kFnPosition / kGridColumns, kFnPosition % kGridColumns, kFnKey});
    std::sort(main.begin(), main.end(), [](const Spot& a, const Spot& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // Next free left edge of each row, in quarter units. It is right only because the keys are
    // visited from left to right.
    std::array<int, kPreviewRows> cursor{};
    for (const Spot& s : main) {
        const int width = mainBlockQuarters(s.row, s.column);
        putMainBlock(g, s.row, cursor[static_cast<std::size_t>(s.row)], width, s.key);
        cursor[static_cast<std::size_t>(s.row)] += width;
    }
    for (int i = 0; i < kGKeyCount; ++i) {
        const int key = kFirstGKey + i;
        g.controls[static_cast<std::size_t>(key)] = kGKeyControlIds[i];
        // The first five G keys go down column 0 in rows 1 to 5; the other four go into row 0,
        // columns 19 to 22.
        if (i < 5)
            put(g, 1 + i, kGColumn, key);
        else
            put(g, 0, kPadColumn + i - 5, key);
    }

    // Anchors in row-major order, then rings around the anchor of "O".
    std::array<bool, kPreviewKeyCount> seen{};
    std::vector<std::vector<PreviewCell>> cellsOf(kPreviewKeyCount);
    for (int r = 0; r < kPreviewRows; ++r) {
        for (int c = 0; c < kPreviewColumns; ++c) {
            const std::uint8_t key =
                g.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (key == kEmptyCell)
                continue;
            cellsOf[key].push_back({r, c});
            if (!seen[key])
                g.anchors[key] = {r, c};
            seen[key] = true;
        }
    }
    // The lookup result is dereferenced unchecked, so the key position table must hold a key at
    // this position.
    const PreviewCell o =
        g.anchors[static_cast<std::size_t>(keyPositionAt(2 * kGridColumns + 9)->index)];
    for (int key = 0; key < kPreviewKeyCount; ++key) {
        // Starting from the outermost ring caps the result at 11, even for a cell twelve columns
        // away. A key with several cells takes the ring of its nearest cell, which need not be its
        // anchor.
        int ring = kPreviewRings - 1;
        for (const PreviewCell& cell : cellsOf[static_cast<std::size_t>(key)])
            ring = std::min(ring,
                            std::max(std::abs(cell.row - o.row), std::abs(cell.column - o.column)));
        g.rings[static_cast<std::size_t>(key)] = ring;
    }
    return g;
}

const Grid& grid() {
    // Built on the first call and constant afterwards. buildGrid() must not call the public
    // lookups below, because they would enter this initialisation again while it is still running.
    static const Grid g = buildGrid();
    return g;
}

std::vector<std::uint8_t> buildSweep() {
    std::vector<std::uint8_t> keys;
    for (int key = 0; key < kPreviewKeyCount; ++key)
        keys.push_back(static_cast<std::uint8_t>(key));
    // Sorts by anchor column, then from top to bottom, so the five G keys of column 0 come first.
    // A wide key has its turn at its leftmost cell.
    std::stable_sort(keys.begin(), keys.end(), [](std::uint8_t a, std::uint8_t b) {
        const PreviewCell ca = previewAnchor(a), cb = previewAnchor(b);
        return ca.column != cb.column ? ca.column < cb.column : ca.row < cb.row;
    });
    return keys;
}

// 37 and 105 share no factor, so stepping by 37 visits every table key once.
std::vector<std::uint8_t> buildStarlight() {
    std::vector<std::uint8_t> keys;
    // With 105 keys the sequence starts 0, 37, 74, 6, 43, since 111 wraps to 6.
    for (int n = 0; n < kKeyPositionCount; ++n)
        keys.push_back(static_cast<std::uint8_t>(n * 37 % kKeyPositionCount));
    return keys;
}

} // namespace

int previewKeyControl(int key) {
    if (key < 0 || key >= kPreviewKeyCount)
        return 0;
    return grid().controls[static_cast<std::size_t>(key)];
}

int previewKeyOfControl(int controlId) {
    const auto& controls = grid().controls;
    const auto it = std::find(controls.begin(), controls.end(), controlId);
    // The array index is the preview key itself; if two keys had the same control id, the lower
    // key would be returned.
    return it == controls.end() ? -1 : static_cast<int>(it - controls.begin());
}

const PreviewGrid& previewGrid() {
    return grid().cells;
}

PreviewCell previewAnchor(int key) {
    // An invalid key gets row 0, column 0, a cell that the layout leaves empty.
    if (key < 0 || key >= kPreviewKeyCount)
        return {};
    return grid().anchors[static_cast<std::size_t>(key)];
}

int previewRing(int key) {
    if (key < 0 || key >= kPreviewKeyCount)
        return kPreviewRings - 1;
    return grid().rings[static_cast<std::size_t>(key)];
}

std::span<const std::uint8_t> sweepOrder() {
    // The span returned refers to this static vector, so callers can keep it without owning a
    // copy.
    static const std::vector<std::uint8_t> order = buildSweep();
    return order;
}

std::span<const std::uint8_t> starlightSequence() {
    static const std::vector<std::uint8_t> order = buildStarlight();
    return order;
}

std::span<const PreviewCell> spreadStarts() {
    static const std::vector<PreviewCell> starts = [] {
        // "G", "O", "5", "B", numpad 5, "W", by lighting position.
        std::vector<PreviewCell> cells;
        // Lighting positions are not preview keys: each one is first turned into its table index,
        // then into that key's anchor. Each position listed here must exist in the table.
        for (int position : {68, 51, 26, 90, 81, 44})
            cells.push_back(previewAnchor(keyPositionAt(position)->index));
        return cells;
    }();
    return starts;
}

} // namespace qv71t::model
