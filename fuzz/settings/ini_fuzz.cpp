// Fuzz target for the INI reader and writer, the layout entry scanner and the
// text formatter (language texts are formats read from a file).
#include "settings/ini_document.h"
#include "settings/layout_entry.h"
#include "settings/text_table.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qv71t::settings::IniDocument doc = qv71t::settings::IniDocument::parse(bytes);

    // Reading and writing back without a change gives the same bytes.
    if (doc.bytes() != bytes) {
        std::abort();
    }

    for (const char16_t* key :
         {u"MAIN_CAPTION", u"UNKNOWN_KEY", u"CONTROL_OK", u"k", u"\u00e9t\u00e9"}) {
        for (const char16_t* section : {u"TEXT", u"BUTTONINFO", u"s", u"\u00c9T\u00c9"}) {
            const auto value = doc.value(section, key);
            // The one-pass reader agrees with the full parse.
            if (qv71t::settings::IniDocument::find(bytes, section, key) != value) {
                std::abort();
            }
            if (value) {
                (void)qv71t::settings::parseLayoutEntry(*value);
                (void)qv71t::settings::formatText(*value,
                                                  {std::int64_t{42}, QStringLiteral("/tmp/a.kbp")});
            }
        }
    }

    // A write is read back as written, whatever the document held before.
    doc.setValue(u"TEXT", u"MAIN_CAPTION", u"fuzz value");
    const qv71t::settings::IniDocument reread = qv71t::settings::IniDocument::parse(doc.bytes());
    if (reread.value(u"text", u"main_caption") != QStringLiteral("fuzz value")) {
        std::abort();
    }
    return 0;
}
