/*
 * Converts a ProfileImage to a JSON document and back. Writing walks tables, slots and macros and
 * leaves out what equals a default the reader can rebuild; reading starts from an empty image,
 * restores those defaults and lays the listed members over them. The two directions share
 * untouchedSlot and the format constants, so a change to one side needs the matching change on the
 * other. One JsonReader is passed down through table, slot, macro and action; a false return stops
 * the import, and the first reason recorded is the one reported.
 */
#include "cli/profile_json.h"

#include "cli/key_assignment_syntax.h"
#include "model/key_table.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <set>

namespace qv71t::cli {

namespace {

using model::KeyAssignment;
using model::MacroAction;
using model::MacroRecord;
using model::ProfileImage;

constexpr char kFormatName[] = "qv71t-profile";
// Import accepts this number alone, since it serves as both the lower and the upper bound; raising
// it refuses documents written with the old one.
constexpr int kFormatVersion = 1;

QString toQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// JSON carries UTF-8: a string with a lone surrogate would not come back the same.
bool survivesJson(const std::u16string& text) {
    // toUtf8 cannot encode half of a surrogate pair and substitutes something else, so text
    // holding a single 0xD800 comes back different and the comparison fails; a complete pair
    // passes.
    const QString q = toQString(text);
    return QString::fromUtf8(q.toUtf8()).toStdU16String() == text;
}

// Writes four hex digits per UTF-16 unit, low byte first whatever the host's byte order: 0x1234
// becomes "3412" and the letter A, 0x0041, becomes "4100".
QString unitsToHex(const char16_t* units, std::size_t count) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(count * 2));
    for (std::size_t i = 0; i < count; ++i) {
        bytes.append(static_cast<char>(units[i] & 0xFF));
        bytes.append(static_cast<char>(units[i] >> 8));
    }
    return QString::fromLatin1(bytes.toHex());
}

// Reverse of unitsToHex: "3412" gives the bytes 0x34 and 0x12, joined as 0x34 | 0x12 << 8 =
// 0x1234. An empty string succeeds with no units. On a refusal units keeps its former content,
// because it is cleared only after both checks.
bool hexToUnits(const QString& hex, std::u16string& units) {
    const QByteArray text = hex.toLatin1();
    if (text.size() % 4 != 0)
        return false;
    // QByteArray::fromHex skips characters that are not hex digits instead of failing, so a typing
    // error would shift the digits after it; it has to be caught before decoding.
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    const QByteArray bytes = QByteArray::fromHex(text);
    units.clear();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                              static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    }
    return true;
}

// Picks the baseline for a table's export by majority: more than half of the extra-key slots must
// carry their own label, so with 18 such slots 10 are enough and 9 are not. The choice affects how
// many slots get listed, not what is restored, since a slot that departs from the baseline is
// written with its actual label.
bool tableHasExtraKeyLabels(const model::AssignmentTable& table) {
    std::size_t labelled = 0;
    for (std::size_t slot = model::kFirstExtraKeySlot;
         slot < model::kFirstExtraKeySlot + model::kExtraKeySlotCount; ++slot) {
        if (table[slot].label == model::extraKeyLabel(slot))
            ++labelled;
    }
    return labelled * 2 > model::kExtraKeySlotCount;
}

// The baseline both directions share: export leaves out slots equal to it and import fills
// unlisted slots with it. Changing it changes the meaning of documents already written.
KeyAssignment untouchedSlot(std::size_t slot, bool extraKeyLabels) {
    KeyAssignment a;
    if (extraKeyLabels)
        a.label = model::extraKeyLabel(slot);
    return a;
}

// A value other than press or release is kept as a plain number so that import can restore it;
// readAction takes all three forms.
QJsonValue directionValue(std::uint16_t direction) {
    if (direction == model::MACRO_PRESS)
        return QStringLiteral("press");
    if (direction == model::MACRO_RELEASE)
        return QStringLiteral("release");
    return static_cast<int>(direction);
}

QJsonObject actionToJson(const MacroAction& action) {
    QJsonObject object;
    object["delayMs"] = action.delayMs;
    object["keyId"] = action.keyId;
    if (const model::KeyInfo* info = model::keyInfoOf(action.keyId);
        info && !info->displayName.empty()) {
        object["key"] = QString::fromUtf8(info->displayName.data(),
                                          static_cast<qsizetype>(info->displayName.size()));
    }
    object["direction"] = directionValue(action.direction);
    return object;
}

// Takes the same baseline that decided the slot is worth listing, so a label is written only where
// it departs from it. That includes a label of 0 on a slot whose baseline label is set.
QJsonObject slotToJson(std::size_t slot, const KeyAssignment& a, const KeyAssignment& untouched,
                       const std::u16string& text) {
    QJsonObject object;
    object["slot"] = static_cast<int>(slot);
    object["key"] = QString::fromStdString(keyWordOfSlot(static_cast<unsigned>(slot)));
    object["type"] = a.type;
    object["value"] = static_cast<qint64>(a.value);
    object["assignment"] = QString::fromStdString(assignmentWord(a.type, a.value));
    if (a.label != untouched.label)
        object["label"] = a.label;
    if (a.mark != 0)
        object["mark"] = static_cast<qint64>(a.mark);
    if (a.reserved != 0)
        object["reserved"] = static_cast<qint64>(a.reserved);
    if (model::carriesSlotString(a.type) && !text.empty()) {
        // Readable text is used whenever it survives UTF-8; otherwise the raw units go under
        // another name, which import prefers when both are present.
        if (survivesJson(text)) {
            object["text"] = toQString(text);
        } else {
            object["textUnits"] = unitsToHex(text.data(), text.size());
        }
    }
    return object;
}

QJsonObject macroToJson(const MacroRecord& record) {
    QJsonObject object;
    object["id"] = record.id;
    const std::u16string name = record.nameText();
    object["name"] = toQString(name);
    object["cycles"] = record.cycles;
    QJsonArray actions;
    const auto used = record.usedActions();
    for (const MacroAction& action : used)
        actions.append(actionToJson(action));
    object["actions"] = actions;

    // The rest only when a file carries it.
    MacroRecord canonical;
    // Builds the name field as setName lays it out from the text alone. A difference means that
    // the record holds units the text does not show, and then the whole field goes out as hex.
    canonical.setName(name);
    if (canonical.name != record.name || !survivesJson(name)) {
        object["rawName"] = unitsToHex(record.name.data(), record.name.size());
    }
    if (record.pad != 0)
        object["pad"] = record.pad;
    if (record.isNew != 0)
        object["isNew"] = record.isNew;
    if (record.reserved1 != 0)
        object["reserved1"] = record.reserved1;
    if (record.reserved2 != 0)
        object["reserved2"] = record.reserved2;
    // Import takes the count from the length of the actions list, so it is written only where the
    // stored count differs from that length, as with a count of 5000 in a record that can hold
    // 4000.
    if (record.actionCount != used.size())
        object["actionCount"] = record.actionCount;
    QJsonArray stale;
    // Places past the used actions may still hold data. Each such action is saved with its
    // absolute position: with 3 used actions, a leftover in the eighth place gets index 7.
    for (std::size_t i = used.size(); i < record.actions.size(); ++i) {
        if (record.actions[i] == MacroAction{})
            continue;
        QJsonObject entry = actionToJson(record.actions[i]);
        entry["index"] = static_cast<int>(i);
        stale.append(entry);
    }
    if (!stale.isEmpty())
        object["staleActions"] = stale;
    return object;
}

// Strict readers: each names the member it refused.
class JsonReader {
public:
    // Keeps a reference, so the string has to outlive the reader. It must also start empty,
    // because fail treats existing text as an earlier error.
    explicit JsonReader(std::string& error) : error_(error) {}

    // Keeps the first reason and drops later ones, so an inner reader's precise message survives
    // when its callers fail too. The constant false lets a caller report and return in one
    // statement.
    bool fail(const QString& where, const std::string& what) {
        if (error_.empty())
            error_ = where.toStdString() + ": " + what;
        return false;
    }

    bool object(const QJsonValue& value, const QString& where, QJsonObject& out) {
        if (!value.isObject())
            return fail(where, "must be an object");
        out = value.toObject();
        return true;
    }

    bool array(const QJsonObject& parent, const QString& key, const QString& where, QJsonArray& out,
               bool required) {
        if (!parent.contains(key)) {
            if (required)
                return fail(where, "member \"" + key.toStdString() + "\" is missing");
            out = {};
            return true;
        }
        const QJsonValue value = parent.value(key);
        if (!value.isArray())
            return fail(where + "." + key, "must be an array");
        out = value.toArray();
        return true;
    }

    // An integer in [low, high]; `fallback` when absent and not required.
    template <typename T>
    bool integer(const QJsonObject& parent, const QString& key, const QString& where, T& out,
                 long long low, long long high, bool required, T fallback = T{}) {
        if (!parent.contains(key)) {
            if (required)
                return fail(where, "member \"" + key.toStdString() + "\" is missing");
            out = fallback;
            return true;
        }
        const QJsonValue value = parent.value(key);
        const double number = value.toDouble();
        // Range first: converting a double outside long long's range is undefined.
        if (!value.isDouble() ||
            !(number >= static_cast<double>(low) && number <= static_cast<double>(high)) ||
            number != std::trunc(number)) {
            return fail(where + "." + key, "must be a whole number from " + std::to_string(low) +
                                               " to " + std::to_string(high));
        }
        out = static_cast<T>(static_cast<long long>(number));
        return true;
    }

    bool string(const QJsonObject& parent, const QString& key, const QString& where, QString& out,
                bool required) {
        if (!parent.contains(key)) {
            if (required)
                return fail(where, "member \"" + key.toStdString() + "\" is missing");
            out.clear();
            return true;
        }
        const QJsonValue value = parent.value(key);
        if (!value.isString())
            return fail(where + "." + key, "must be a string");
        out = value.toString();
        return true;
    }

    bool boolean(const QJsonObject& parent, const QString& key, const QString& where, bool& out,
                 bool fallback) {
        if (!parent.contains(key)) {
            out = fallback;
            return true;
        }
        const QJsonValue value = parent.value(key);
        if (!value.isBool())
            return fail(where + "." + key, "must be true or false");
        out = value.toBool();
        return true;
    }

private:
    std::string& error_;
};

// Reads one action for both the actions and the staleActions list; members it does not ask for,
// such as key and index, are passed over without an error.
bool readAction(JsonReader& in, const QJsonValue& value, const QString& where,
                MacroAction& action) {
    QJsonObject object;
    if (!in.object(value, where, object))
        return false;
    if (!in.integer(object, "delayMs", where, action.delayMs, INT32_MIN, INT32_MAX, true))
        return false;
    if (!in.integer(object, "keyId", where, action.keyId, 0, 0xFFFF, true))
        return false;
    const QJsonValue direction = object.value("direction");
    if (direction.isString() && direction.toString() == "press") {
        action.direction = model::MACRO_PRESS;
    } else if (direction.isString() && direction.toString() == "release") {
        action.direction = model::MACRO_RELEASE;
    } else if (!in.integer(object, "direction", where, action.direction, 0, 0xFFFF, true)) {
        return in.fail(where + ".direction", "must be \"press\", \"release\" or a number");
    }
    return true;
}

bool readMacro(JsonReader& in, const QJsonValue& value, const QString& where, MacroRecord& record) {
    QJsonObject object;
    if (!in.object(value, where, object))
        return false;
    QString name;
    QString rawName;
    QJsonArray actions;
    QJsonArray stale;
    if (!in.integer(object, "id", where, record.id, 0, 0xFFFF, true) ||
        !in.string(object, "name", where, name, true) ||
        !in.integer(object, "cycles", where, record.cycles, 0, 255, true) ||
        !in.array(object, "actions", where, actions, true) ||
        !in.string(object, "rawName", where, rawName, false) ||
        !in.integer(object, "pad", where, record.pad, 0, 255, false) ||
        !in.integer(object, "isNew", where, record.isNew, 0, 0xFFFF, false) ||
        !in.integer(object, "reserved1", where, record.reserved1, 0, 0xFFFF, false) ||
        !in.integer(object, "reserved2", where, record.reserved2, 0, 0xFFFF, false) ||
        !in.array(object, "staleActions", where, stale, false)) {
        return false;
    }
    // Has to precede the loop that writes into record.actions by list position, because a longer
    // list would run past the array.
    if (actions.size() > static_cast<qsizetype>(model::MAX_MACRO_ACTIONS)) {
        return in.fail(where + ".actions", "holds more than 4000 actions");
    }
    // rawName wins over name and fills the complete field, including what follows the visible
    // text; 250 units at 4 digits each make the 1000 digits. The length limit on name applies only
    // in the other branch.
    if (!rawName.isEmpty()) {
        std::u16string units;
        if (!hexToUnits(rawName, units) || units.size() != record.name.size()) {
            return in.fail(where + ".rawName", "must be 1000 hexadecimal digits");
        }
        std::copy(units.begin(), units.end(), record.name.begin());
    } else {
        const std::u16string text = name.toStdU16String();
        if (text.size() > model::kMacroNameMaxChars)
            return in.fail(where + ".name", "is longer than 249 characters");
        record.setName(text);
    }
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (!readAction(in, actions[i], where + ".actions[" + QString::number(i) + "]",
                        record.actions[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    // Without the member the count is the list length. The cast loses nothing, since at most 4000
    // actions get here, and it gives the fallback the same type as actionCount, which template
    // deduction needs.
    if (!in.integer(object, "actionCount", where, record.actionCount, 0, 0xFFFF, false,
                    static_cast<std::uint16_t>(actions.size()))) {
        return false;
    }
    // A count the array can hold must come from the list itself, so a document cannot state 10
    // beside 3 listed actions.
    if (object.contains("actionCount") && record.actionCount <= model::MAX_MACRO_ACTIONS) {
        return in.fail(where + ".actionCount", "is only for counts above 4000");
    }
    for (qsizetype i = 0; i < stale.size(); ++i) {
        const QString at = where + ".staleActions[" + QString::number(i) + "]";
        QJsonObject entry;
        std::size_t index = 0;
        // The lower bound is the number of listed actions, so a leftover cannot overwrite a used
        // one: with 3 actions the valid indexes run from 3 to 3999, and with 4000 none is valid.
        // The index must be read and checked before it selects the element, which the order of the
        // || operands ensures.
        if (!in.object(stale[i], at, entry) ||
            !in.integer(entry, "index", at, index, actions.size(), model::MAX_MACRO_ACTIONS - 1,
                        true) ||
            !readAction(in, stale[i], at, record.actions[index])) {
            return false;
        }
    }
    return true;
}

bool readSlot(JsonReader& in, const QJsonValue& value, const QString& where, std::size_t table,
              bool extraKeyLabels, ProfileImage& image, std::set<std::size_t>& seen) {
    QJsonObject object;
    std::size_t slot = 0;
    if (!in.object(value, where, object) ||
        !in.integer(object, "slot", where, slot, 0, model::kAssignmentSlots - 1, true)) {
        return false;
    }
    if (!seen.insert(slot).second)
        return in.fail(where + ".slot", "slot " + std::to_string(slot) + " is listed twice");
    // Starting from the baseline gives a missing label its right default: in a table with
    // extra-key labels, an entry without label keeps its slot's own, while value, mark and
    // reserved fall back to 0.
    KeyAssignment a = untouchedSlot(slot, extraKeyLabels);
    QString text;
    QString units;
    if (!in.integer(object, "type", where, a.type, 0, 0xFFFF, true) ||
        !in.integer(object, "value", where, a.value, 0, 0xFFFFFFFFLL, false) ||
        !in.integer(object, "label", where, a.label, 0, 0xFFFF, false, a.label) ||
        !in.integer(object, "mark", where, a.mark, 0, 0xFFFFFFFFLL, false) ||
        !in.integer(object, "reserved", where, a.reserved, 0, 0xFFFFFFFFLL, false) ||
        !in.string(object, "text", where, text, false) ||
        !in.string(object, "textUnits", where, units, false)) {
        return false;
    }
    // textUnits replaces text when it is not empty. The NUL, type and length checks come after
    // this, so they hold for either source.
    std::u16string string = text.toStdU16String();
    if (!units.isEmpty() && !hexToUnits(units, string)) {
        return in.fail(where + ".textUnits", "must be hexadecimal UTF-16 units");
    }
    if (string.find(u'\0') != std::u16string::npos)
        return in.fail(where + ".text", "must not hold a NUL character");
    if (!string.empty() && !model::carriesSlotString(a.type)) {
        return in.fail(where + ".text", "is only for program (type 3) and text (type 6) slots");
    }
    if (string.size() > model::kMaxSlotStringUnits) {
        return in.fail(where + ".text", "is longer than " +
                                            std::to_string(model::kMaxSlotStringUnits) +
                                            " UTF-16 units");
    }
    image.slot(table, slot) = a;
    image.slotString(table, slot) = string;
    return true;
}

bool readTable(JsonReader& in, const QJsonValue& value, const QString& where, ProfileImage& image,
               std::set<std::size_t>& tablesSeen) {
    QJsonObject object;
    std::size_t table = 0;
    if (!in.object(value, where, object) ||
        !in.integer(object, "table", where, table, 0, model::kAssignmentTableCount - 1, true)) {
        return false;
    }
    if (!tablesSeen.insert(table).second)
        return in.fail(where + ".table", "table " + std::to_string(table) + " is listed twice");
    bool labels = false;
    QJsonArray slotList;
    // Without extraKeyLabels, table 0 counts as labelled and the other tables do not.
    if (!in.boolean(object, "extraKeyLabels", where, labels, table == 0) ||
        !in.array(object, "slots", where, slotList, false)) {
        return false;
    }
    // Has to come before the listed slots are read, since it overwrites the entire table; unlisted
    // slots then keep the baseline chosen by labels.
    for (std::size_t slot = 0; slot < model::kAssignmentSlots; ++slot) {
        image.slot(table, slot) = untouchedSlot(slot, labels);
    }
    std::set<std::size_t> seen;
    for (qsizetype i = 0; i < slotList.size(); ++i) {
        if (!readSlot(in, slotList[i], where + ".slots[" + QString::number(i) + "]", table, labels,
                      image, seen)) {
            return false;
        }
    }
    return true;
}

} // namespace

QJsonObject profileToJson(const ProfileImage& image) {
    QJsonObject document;
    document["format"] = kFormatName;
    document["version"] = kFormatVersion;

    const std::size_t textSize = model::buildTextArea(image).size();
    QJsonObject header;
    header["flag"] = image.flag;
    header["macroCount"] = static_cast<int>(image.macros.size());
    header["textSize"] = static_cast<qint64>(textSize);
    header["totalSize"] = static_cast<qint64>(model::profileTotalSize(
        static_cast<std::uint32_t>(image.macros.size()), static_cast<std::uint32_t>(textSize)));
    if (image.identification != model::kIdentificationBlock) {
        header["identification"] = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(image.identification.data()),
                       static_cast<qsizetype>(image.identification.size()))
                .toHex());
    }
    document["header"] = header;

    QJsonArray tables;
    for (std::size_t t = 0; t < model::kAssignmentTableCount; ++t) {
        const bool labels = tableHasExtraKeyLabels(image.tables[t]);
        QJsonArray slotList;
        for (std::size_t s = 0; s < model::kAssignmentSlots; ++s) {
            const KeyAssignment& a = image.slot(t, s);
            const KeyAssignment untouched = untouchedSlot(s, labels);
            if (a == untouched)
                continue;
            slotList.append(slotToJson(s, a, untouched, image.slotString(t, s)));
        }
        QJsonObject table;
        table["table"] = static_cast<int>(t);
        table["extraKeyLabels"] = labels;
        table["slots"] = slotList;
        tables.append(table);
    }
    document["tables"] = tables;

    QJsonArray macros;
    for (const MacroRecord& record : image.macros)
        macros.append(macroToJson(record));
    document["macros"] = macros;
    return document;
}

std::optional<ProfileImage> profileFromJson(const QJsonObject& document, std::string& error) {
    // A reason left from an earlier call would make fail discard the new one.
    error.clear();
    JsonReader in(error);
    QString format;
    int version = 0;
    if (!in.string(document, "format", "document", format, true))
        return std::nullopt;
    if (format != kFormatName) {
        in.fail("document.format", "must be \"" + std::string(kFormatName) + "\"");
        return std::nullopt;
    }
    if (!in.integer(document, "version", "document", version, kFormatVersion, kFormatVersion,
                    true)) {
        return std::nullopt;
    }

    // Tables missing from the document keep what the empty image holds. The image stays on the
    // heap while it is filled, and is moved out only once the whole document has been accepted.
    auto image = std::make_unique<ProfileImage>(model::emptyProfileImage());
    QJsonObject header;
    if (document.contains("header")) {
        if (!in.object(document.value("header"), "header", header))
            return std::nullopt;
    }
    QString identification;
    if (!in.integer(header, "flag", "header", image->flag, 0, 1, false) ||
        !in.string(header, "identification", "header", identification, false)) {
        return std::nullopt;
    }
    if (!identification.isEmpty()) {
        const QByteArray hex = identification.toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex skips bad characters, so encoding the result again and comparing exposes them:
        // 62 digits plus "zz" decode to 31 bytes, which give back 62 digits instead of 64.
        // Upper-case input is allowed because toHex writes lower case. The 64 digits also fix the
        // copy below at 32 bytes.
        if (hex.size() != 64 || bytes.toHex() != hex.toLower()) {
            in.fail("header.identification", "must be 64 hexadecimal digits");
            return std::nullopt;
        }
        std::copy(bytes.begin(), bytes.end(), image->identification.begin());
    }

    QJsonArray tables;
    if (!in.array(document, "tables", "document", tables, false))
        return std::nullopt;
    std::set<std::size_t> tablesSeen;
    // The location grows at each level, so a refused member deep in the document is reported as,
    // for example, tables[0].slots[2].type with its allowed range.
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (!readTable(in, tables[i], "tables[" + QString::number(i) + "]", *image, tablesSeen)) {
            return std::nullopt;
        }
    }

    QJsonArray macros;
    if (!in.array(document, "macros", "document", macros, false))
        return std::nullopt;
    if (macros.size() > static_cast<qsizetype>(model::MAX_MACROS)) {
        in.fail("macros", "holds more than 100 macros");
        return std::nullopt;
    }
    image->macros.reserve(static_cast<std::size_t>(macros.size()));
    for (qsizetype i = 0; i < macros.size(); ++i) {
        MacroRecord record;
        if (!readMacro(in, macros[i], "macros[" + QString::number(i) + "]", record))
            return std::nullopt;
        image->macros.push_back(record);
    }
    return std::optional<ProfileImage>(std::move(*image));
}

} // namespace qv71t::cli
