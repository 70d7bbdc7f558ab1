/*
 * Puts a subtitle and four section headings over the window as labels and fills them in the chosen
 * language. The constructor creates every label before it calls applyLanguage(), which writes to
 * all of them without a check. Later calls only replace the texts; font, colour and place stay as
 * they were made.
 */
#include "ui/main/main_headings.h"

#include "settings/text_table.h"
#include "ui/toolkit/placement.h"

#include <QLabel>

namespace qv71t::ui {
namespace {

// The first name is both the label's object name and its layout entry, the second its text key.
// The order ties each row to headings_ by index, so both arrays must keep the same size.
constexpr std::array<std::pair<const char*, const char*>, 4> kHeadings{{
    {"CONTROL_HEAD_LIGHTING", "MAIN_HEAD_LIGHTING"},
    {"CONTROL_HEAD_EFFECT", "MAIN_HEAD_EFFECT"},
    {"CONTROL_HEAD_COLOUR", "MAIN_HEAD_COLOUR"},
    {"CONTROL_HEAD_USER", "MAIN_HEAD_USER"},
}};

QLabel* makeLabel(QWidget& window, const QString& mainIni, const char* key, int pixelSize,
                  bool bold, const char* colour) {
    auto* label = new QLabel(&window);
    label->setObjectName(QString::fromLatin1(key));
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    if (bold) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    }
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Mouse events pass through the label to the window below, so the words do not block clicks
    // there.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The entry is looked up by object name, so the name has to be set before this call.
    placeControl(*label, mainIni, u"BUTTONINFO", label->objectName());
    label->show();
    return label;
}

} // namespace

// `texts` is kept as a reference for later language changes and has to outlive this object. The
// window owns the labels.
MainHeadings::MainHeadings(QWidget& window, const QString& mainIni,
                           const settings::TextTable& texts)
    : texts_(texts) {
    subtitle_ = makeLabel(window, mainIni, "CONTROL_SUBTITLE", 14, false, "#9aa3b2");
    for (std::size_t i = 0; i < kHeadings.size(); ++i) {
        headings_[i] = makeLabel(window, mainIni, kHeadings[i].first, 14, true, "#9aa3b2");
    }
    applyLanguage(texts_.languageIndex());
}

void MainHeadings::applyLanguage(int index) {
    const int language = index == 1 ? 1 : 0; // any other index is English
    subtitle_->setText(texts_.text(u"MAIN_SUBTITLE", language));
    for (std::size_t i = 0; i < kHeadings.size(); ++i) {
        headings_[i]->setText(texts_.text(QString::fromLatin1(kHeadings[i].second), language));
    }
}

} // namespace qv71t::ui
