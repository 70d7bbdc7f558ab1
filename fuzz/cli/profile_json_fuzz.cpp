// The JSON form of profile files ("qv71tctl import"): any input is either
// refused with a reason or gives a profile that survives file -> JSON -> file.
#include "cli/profile_json.h"
#include "model/profile_file.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!document.isObject())
        return 0;
    std::string error;
    const auto image = qv71t::cli::profileFromJson(document.object(), error);
    if (!image) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const std::vector<std::uint8_t> bytes = qv71t::model::serializeProfileImage(*image);
    const auto parsed = qv71t::model::parseProfileImage(bytes);
    if (!parsed)
        std::abort(); // what import writes must be a valid file
    const QByteArray text = QJsonDocument(qv71t::cli::profileToJson(*parsed)).toJson();
    const auto again = qv71t::cli::profileFromJson(QJsonDocument::fromJson(text).object(), error);
    if (!again || qv71t::model::serializeProfileImage(*again) != bytes)
        std::abort(); // export then import
    return 0;
}
