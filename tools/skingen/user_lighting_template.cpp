// "UserDengColor_3.userd": the template of the per-user lighting files, ten
// ready-made per-key schemes laid out over the key position table.
#include "model/lighting/key_positions.h"
#include "skin_files.h"

#include <QColor>
#include <functional>

namespace qv71t::skingen {

namespace {

// One key of the template. The legend is a view that owns no characters, so the text behind it
// must outlive the cell.
struct Cell {
    int row;
    int column;
    int position;
    std::string_view legend;
};

// One lighting mode: base is written as "jcolor", paint as "color", and colourOf is asked once for
// each key.
struct Scheme {
    const char* name;
    QColor base;
    QColor paint;
    // Colour of a key and whether it follows the base colour.
    std::function<std::pair<QColor, bool>(const Cell&)> colourOf;
};

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor(qRound(a.red() + (b.red() - a.red()) * t),
                  qRound(a.green() + (b.green() - a.green()) * t),
                  qRound(a.blue() + (b.blue() - a.blue()) * t));
}

double across(const Cell& c) {
    // Turns the column into a share from 0 at the left to 1 at the last column. The cast keeps the
    // fraction that a whole-number division would drop.
    return c.column / static_cast<double>(model::kGridColumns - 1);
}

double down(const Cell& c) {
    return c.row / static_cast<double>(model::kGridRows - 1);
}

// Matches the legend exactly, including case, so renaming one of these keys in the position table
// drops it from the Gaming scheme.
bool isGamingKey(const Cell& c) {
    for (std::string_view k : {"W", "A", "S", "D", "Up", "Down", "Left", "Right", "Space"})
        if (c.legend == k)
            return true;
    return false;
}

// The order here is the numbering in the file: Aurora becomes Mode0 and Off becomes Mode9.
// Inserting or moving an entry renumbers those after it.
std::vector<Scheme> schemes() {
    return {
        {"Aurora", QColor(0, 0, 0), QColor(0, 200, 255),
         [](const Cell& c) {
             return std::pair{mix(QColor(0, 210, 255), QColor(170, 80, 255), across(c)), false};
         }},
        {"Ember", QColor(0, 0, 0), QColor(255, 90, 0),
         [](const Cell& c) {
             return std::pair{mix(QColor(255, 180, 0), QColor(255, 20, 20), down(c)), false};
         }},
        {"Rainbow", QColor(0, 0, 0), QColor(255, 0, 0),
         [](const Cell& c) {
             // Hue runs from 0 (red) to 300 (magenta) and stops short of 360, where red would come
             // round again and both ends would match.
             return std::pair{QColor::fromHsv(qRound(300 * across(c)), 255, 255), false};
         }},
        {"Gaming", QColor(0, 40, 120), QColor(255, 30, 30),
         [](const Cell& c) {
             // Keys outside the gaming group repeat the scheme's base colour and are flagged as
             // following it, so change both values together.
             return isGamingKey(c) ? std::pair{QColor(255, 30, 30), false}
                                   : std::pair{QColor(0, 40, 120), true};
         }},
        {"Ocean", QColor(0, 0, 0), QColor(0, 120, 255),
         [](const Cell& c) {
             return std::pair{mix(QColor(0, 230, 200), QColor(0, 60, 255), down(c)), false};
         }},
        {"Forest", QColor(0, 0, 0), QColor(40, 220, 60),
         [](const Cell& c) {
             return std::pair{mix(QColor(150, 255, 40), QColor(0, 120, 40), across(c)), false};
         }},
        {"Sunset", QColor(0, 0, 0), QColor(255, 60, 140),
         [](const Cell& c) {
             return std::pair{mix(QColor(255, 140, 0), QColor(255, 0, 150), across(c)), false};
         }},
        {"White", QColor(255, 255, 255), QColor(255, 255, 255),
         [](const Cell&) {
             return std::pair{QColor(255, 255, 255), true};
         }},
        {"Neon", QColor(0, 0, 0), QColor(255, 0, 200),
         [](const Cell& c) {
             return std::pair{c.column % 2 == 0 ? QColor(255, 0, 200) : QColor(0, 255, 230), false};
         }},
        {"Off", QColor(0, 0, 0), QColor(255, 255, 255),
         [](const Cell&) {
             return std::pair{QColor(0, 0, 0), true};
         }},
    };
}

QByteArray rgb(const QColor& c) {
    return QByteArray::number(c.red()) + ',' + QByteArray::number(c.green()) + ',' +
           QByteArray::number(c.blue());
}

} // namespace

void addUserLightingTemplate(SkinFiles& files) {
    std::vector<Cell> cells;
    for (const model::KeyPosition& key : model::keyPositionTable())
        cells.push_back({key.row, key.column, key.position(), key.legend});
    // Fn is added by hand after the table's keys. Division and remainder split its position into
    // row and column, which the gradient schemes need for it as for other keys.
    cells.push_back({model::kFnPosition / model::kGridColumns,
                     model::kFnPosition % model::kGridColumns, model::kFnPosition, "Fn"});

    const std::vector<Scheme> all = schemes();
    QByteArray out;
    out += "[PRESENTMODE]\r\nmode=0\r\n\r\n[MODENAME]\r\n";
    // All names go out before the first mode section, because they belong to [MODENAME]; the slot
    // number ties each name to its [Mode] section.
    for (std::size_t slot = 0; slot < all.size(); ++slot)
        out += QByteArray::number(static_cast<int>(slot)) + '=' + all[slot].name + "\r\n";
    for (std::size_t slot = 0; slot < all.size(); ++slot) {
        const Scheme& scheme = all[slot];
        out += "\r\n[Mode" + QByteArray::number(static_cast<int>(slot)) + "]\r\n";
        out += "tool=0\r\njcolor=" + rgb(scheme.base) + "\r\ncolor=" + rgb(scheme.paint) + "\r\n";
        for (const Cell& cell : cells) {
            const auto [colour, followsBase] = scheme.colourOf(cell);
            // Writes position=red,green,blue,flag. A key in row 0 under Ember ends in
            // "=255,180,0,0". The parentheses are needed because + binds tighter than the
            // conditional operator.
            out += QByteArray::number(cell.position) + '=' + rgb(colour) + ',' +
                   (followsBase ? '1' : '0') + "\r\n";
        }
    }
    files.texts[QStringLiteral("UserDengColor_3.userd")] = out;
}

} // namespace qv71t::skingen
