// A skinned dialog as the generator sees it: a face painter and a list of
// controls with their layout entries. One description yields the INI file
// and every state picture, so positions in the INI and in the pictures can
// never disagree.
#pragma once

#include "skin_files.h"
#include "skin_style.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

namespace qv71t::skingen {

enum class Kind {
    Key,        // keyboard key: a blank cap in every picture (the program prints the legend)
    IsoEnter,   // the tall ISO Enter: its rect spans two rows, `part` is its lower row
    Push,       // push button; the program draws its caption
    Toggle,     // check-type button (profiles, report rate): its selected look is in the
                // "disable" picture of the main window
    Icon,       // square icon button
    IconDanger, // icon button that turns red under the mouse (close)
    Indicator,  // picture only (lock lights): the same in every picture
    Field,      // a well under a list, edit or combo box placed over it
    Plain,      // placed control that draws itself (labels, sliders, pictures)
    Artwork,    // disabled image button that shows artwork (titles, page masks)
};

struct Control {
    Control(QString name_, QRect rect_, Kind kind_ = Kind::Plain, QString label_ = QString(),
            QString section_ = QStringLiteral("BUTTONINFO"))
        : name(std::move(name_)), rect(rect_), kind(kind_), label(std::move(label_)),
          section(std::move(section_)) {}
    QString name;
    QRect rect;
    Kind kind;
    QString label; // legend, label or icon name
    QString section;
    QRect part; // IsoEnter: the narrow lower part
};

// How each kind of control looks in one state picture.
struct PictureRecipe {
    State keys = State::Normal;
    State buttons = State::Normal;
    State toggles = State::Normal;
};

struct DialogSkin {
    QSize size;
    int radius = 14;
    std::function<void(QPainter&)> face;                           // background artwork
    std::function<void(QPainter&, const Control&, State)> artwork; // Kind::Artwork painter
    std::vector<Control> controls;
    std::vector<std::pair<QString, QString>> screen; // "SCREEN" values
};

// `scale` 2 draws the same picture at twice the size, for scaled screens.
QImage renderPicture(const DialogSkin& skin, const PictureRecipe& recipe, int scale = 1);
// Stores the picture under `name` and, drawn at twice the size, under
// "<name>@2x.<ext>", which the program takes on screens scaled above 100 %.
void addPictureWithDoubleSize(SkinFiles& files, const QString& name, const DialogSkin& skin,
                              const PictureRecipe& recipe);
// "main_normal.jpg" -> "main_normal@2x.jpg".
QString doubleSizeName(const QString& name);
// Outline picture: white outside the rounded window, black inside.
QImage renderMask(const DialogSkin& skin);
// The INI text: "SCREEN" first, then the layout sections in order of first use.
QByteArray renderIni(const DialogSkin& skin);

const Control* findControl(const DialogSkin& skin, const QString& name);

} // namespace qv71t::skingen
