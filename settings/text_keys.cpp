/*
 * Builds the numbered description keys and checks a list of text keys against one language file,
 * reporting the gaps in the order of the list.
 */
#include "settings/text_keys.h"

#include "settings/text_table.h"

namespace qv71t::settings {

QString functionDescriptionKey(int number) {
    return QStringLiteral("FUNC_KEY_DESC%1").arg(number);
}

QStringList missingTexts(const TextTable& texts, int index, std::span<const TextKeyRef> keys) {
    QStringList missing;
    for (const TextKeyRef& ref : keys) {
        // The key is passed with its length, so it need not end in a null character.
        const QString key =
            QString::fromUtf8(ref.key.data(), static_cast<qsizetype>(ref.key.size()));
        QString value;
        QString section;
        switch (ref.section) {
        case TextSection::Text:
            value = texts.text(key, index);
            section = QString::fromLatin1(kTextSection);
            break;
        case TextSection::Light:
            value = texts.lightText(key, index);
            section = QString::fromLatin1(kLightSection);
            break;
        case TextSection::Mode:
            value = texts.modeText(key, index);
            section = QString::fromLatin1(kModeSection);
            break;
        }
        // TextTable returns kMissingText when the key or the whole file is absent, so a missing
        // file reports every key asked for.
        if (value.isEmpty() || value == QLatin1StringView(kMissingText)) {
            missing << section + u'/' + key;
        }
    }
    return missing;
}

} // namespace qv71t::settings
