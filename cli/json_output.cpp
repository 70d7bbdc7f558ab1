/*
 * Formats values for the JSON results: whole documents as text, and colours as six hexadecimal
 * digits.
 */
#include "cli/json_output.h"

#include <QJsonDocument>

namespace qv71t::cli {

std::string jsonText(const QJsonObject& object) {
    // The indented form already ends with a newline, so none is added.
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

QString colourHex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Each part is padded to two digits, so 255, 10, 0 gives "FF0A00"; arg() writes lower-case
    // digits, hence toUpper().
    return QStringLiteral("%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace qv71t::cli
