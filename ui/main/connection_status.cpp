/*
 * Turns the facts about the keyboard's connection into one status and shows that status as
 * coloured words. connectionStatusOf() chooses the status; show() takes a status, looks up its
 * words and colour, and keeps it for status().
 */
#include "ui/main/connection_status.h"

#include "common/text_keys.h"

#include <QColor>

namespace qv71t::ui {

ConnectionStatus connectionStatusOf(const ConnectionFacts& facts) {
    // The order of the tests decides when several facts hold. A connection outranks the rest, and
    // denied access outranks a refusal: not connected, access denied and a refusal text together
    // give NoAccess, so the refusal is not shown.
    if (facts.connected) {
        return facts.answering ? ConnectionStatus::Answering : ConnectionStatus::NotAnswering;
    }
    if (facts.accessDenied) {
        return ConnectionStatus::NoAccess;
    }
    return facts.refusal.empty() ? ConnectionStatus::Gone : ConnectionStatus::Refused;
}

std::string_view connectionStatusTextKey(ConnectionStatus status) {
    switch (status) {
    case ConnectionStatus::Answering:
        return text_key::MAIN_STATUS_ANSWERING;
    case ConnectionStatus::NotAnswering:
        return text_key::MAIN_STATUS_SILENT;
    case ConnectionStatus::Gone:
        return text_key::MAIN_STATUS_GONE;
    case ConnectionStatus::NoAccess:
        return text_key::MAIN_STATUS_NO_ACCESS;
    case ConnectionStatus::Refused:
        return text_key::MAIN_STATUS_REFUSED;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new status is left out.
    return text_key::MAIN_STATUS_GONE;
}

namespace {

QColor statusColour(ConnectionStatus status) {
    switch (status) {
    case ConnectionStatus::Answering:
        return {0x5C, 0xD6, 0x8A};
    case ConnectionStatus::NotAnswering:
        return {0xFF, 0xB0, 0x3C};
    case ConnectionStatus::Gone:
    case ConnectionStatus::NoAccess:
    case ConnectionStatus::Refused:
        break;
    }
    return {0xFF, 0x6E, 0x6E};
}

} // namespace

ConnectionStatusLine::ConnectionStatusLine(QWidget* parent) : ColorStatic(parent) {
    setObjectName(QStringLiteral("connectionStatus"));
    setFontHeight(12);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void ConnectionStatusLine::show(ConnectionStatus status, const std::string& refusal,
                                const settings::TextTable& texts) {
    status_ = status;
    QString words = texts.text(connectionStatusTextKey(status));
    if (status == ConnectionStatus::Refused) {
        words = settings::formatText(words, {QString::fromStdString(refusal)});
    }
    setTextColour(statusColour(status));
    // A long reason is cut on the line; the whole text is its tooltip and name.
    setToolTip(words);
    setAccessibleName(words);
    // The cut is made for the width and font the line has at this call.
    setText(fontMetrics().elidedText(words, Qt::ElideRight, width()));
}

} // namespace qv71t::ui
