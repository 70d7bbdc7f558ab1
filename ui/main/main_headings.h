// The words of the main window's face that the skin picture leaves out: the
// subtitle under the product name and the headings of the lighting panel's
// sections, drawn from the language texts over the picture.
#pragma once

#include <QString>
#include <array>

class QLabel;
class QWidget;

namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class MainHeadings {
public:
    // Creates the labels as children of `window`, placed from `mainIni`.
    MainHeadings(QWidget& window, const QString& mainIni, const settings::TextTable& texts);

    void applyLanguage(int index);

private:
    const settings::TextTable& texts_;
    QLabel* subtitle_;
    std::array<QLabel*, 4> headings_{};
};

} // namespace qv71t::ui
