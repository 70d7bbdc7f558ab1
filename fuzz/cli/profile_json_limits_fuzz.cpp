// The limits of "qv71tctl import": a document at, just below or just past one
// of them (100 macros, 4000 actions, 249-unit names, 4096-unit slot strings,
// the byte limit of the file) is taken exactly when it is inside the limit;
// what is taken gives back the same file through export and import, and a
// refusal says why. The fuzz input picks the limit, the distance from it and
// the contents.
#include "cli/profile_json.h"
#include "cli/profile_json_file.h"
#include "model/macro.h"
#include "model/profile_file.h"
#include "model/profile_image.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The fuzz input as a stream of bytes; 0 once it runs out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // Never 0: names and slot strings must not hold NUL.
    char16_t unit() { return static_cast<char16_t>(1 + (next() << 8 | next()) % 0xFFFF); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

enum class Limit { Macros, Actions, NameUnits, SlotStringUnits, FileBytes };

QJsonObject macroObject(int id, const QString& name, int actionCount, Input& in) {
    QJsonArray actions;
    for (int i = 0; i < actionCount; ++i)
        actions.append(QJsonObject{{"delayMs", in.next()},
                                   {"keyId", 0x1E + in.next() % 8},
                                   {"direction", i % 2 == 0 ? "press" : "release"}});
    return QJsonObject{{"id", id}, {"name", name}, {"cycles", 1}, {"actions", actions}};
}

QString unitsOf(int count, Input& in) {
    std::u16string units;
    for (int i = 0; i < count; ++i)
        units.push_back(in.unit());
    // Unit for unit: QString::fromStdU16String would drop a leading U+FEFF as a
    // byte-order mark and make the string one unit shorter than asked.
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

// A document at `size` (the limit plus the distance) of the chosen limit.
QJsonObject documentFor(Limit limit, int size, Input& in) {
    QJsonObject document{{"format", "qv71t-profile"}, {"version", 1}};
    QJsonArray macros;
    switch (limit) {
    case Limit::Macros:
        for (int i = 0; i < size; ++i)
            macros.append(macroObject(i + 1, QStringLiteral("m"), in.next() % 3, in));
        break;
    case Limit::Actions:
        macros.append(macroObject(1, QStringLiteral("long"), size, in));
        break;
    case Limit::NameUnits:
        macros.append(macroObject(1, unitsOf(size, in), 1, in));
        break;
    case Limit::SlotStringUnits: {
        const QJsonObject slot{{"slot", 30 + in.next() % 40},
                               {"type", in.next() % 2 == 0 ? 3 : 6},
                               {"value", 0},
                               {"text", unitsOf(size, in)}};
        document["tables"] =
            QJsonArray{QJsonObject{{"table", in.next() % 4}, {"slots", QJsonArray{slot}}}};
        break;
    }
    case Limit::FileBytes:
        macros.append(macroObject(1, unitsOf(in.next() % 20, in), in.next() % 20, in));
        break;
    }
    document["macros"] = macros;
    return document;
}

int limitOf(Limit limit) {
    switch (limit) {
    case Limit::Macros:
        return static_cast<int>(qv71t::model::MAX_MACROS);
    case Limit::Actions:
        return static_cast<int>(qv71t::model::MAX_MACRO_ACTIONS);
    case Limit::NameUnits:
        return static_cast<int>(qv71t::model::kMacroNameMaxChars);
    case Limit::SlotStringUnits:
        return static_cast<int>(qv71t::model::kMaxSlotStringUnits);
    case Limit::FileBytes:
        return 0;
    }
    return 0;
}

// Export then import gives the same file back.
void checkRoundTrip(const qv71t::model::ProfileImage& image) {
    const std::vector<std::uint8_t> bytes = qv71t::model::serializeProfileImage(image);
    if (!qv71t::model::parseProfileImage(bytes))
        std::abort(); // what import writes must be a valid file
    std::string error;
    const auto again = qv71t::cli::profileFromJson(qv71t::cli::profileToJson(image), error);
    if (!again || qv71t::model::serializeProfileImage(*again) != bytes)
        std::abort();
}

// The byte limit of the file: read back through readProfileJson with a limit
// `distance` bytes from the file's size.
void checkFileLimit(const QJsonObject& document, int distance) {
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Compact);
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("qv71t_json_limits_fuzz_" + std::to_string(::getpid()) + ".json");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()),
                                     file) == static_cast<std::size_t>(text.size());
    std::fclose(file);
    if (!written)
        return;
    const std::uint64_t limit = static_cast<std::uint64_t>(text.size() + distance);
    std::string error;
    const auto image = qv71t::cli::readProfileJson(path, error, limit);
    const bool inside = static_cast<std::uint64_t>(text.size()) <= limit;
    if (image.has_value() != inside ||
        (!image && error.find(qv71t::cli::describeByteLimit(limit)) == std::string::npos))
        std::abort(); // taken exactly up to the limit, and a refusal names it
    if (image)
        checkRoundTrip(*image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const auto limit = static_cast<Limit>(in.next() % 5);
    const int distance = static_cast<int>(in.next() % 5) - 2; // -2 .. 2
    const QJsonObject document = documentFor(limit, limitOf(limit) + distance, in);
    if (limit == Limit::FileBytes) {
        checkFileLimit(document, distance);
        return 0;
    }
    std::string error;
    const auto image = qv71t::cli::profileFromJson(document, error);
    if (image.has_value() != (distance <= 0))
        std::abort(); // taken exactly up to the limit
    if (!image) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    checkRoundTrip(*image);
    return 0;
}
