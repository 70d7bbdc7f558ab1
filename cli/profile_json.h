// The readable JSON form of a profile file ("qv71tctl export" / "import").
//
//   {
//     "format": "qv71t-profile", "version": 1,
//     "header": {"flag": 0, "macroCount": 1, "textSize": 42, "totalSize": 65386},
//     "tables": [
//       {"table": 0, "extraKeyLabels": true,
//        "slots": [{"slot": 30, "key": "A", "type": 2, "value": 1, "assignment": "key:Esc"},
//                  {"slot": 59, "key": "F1", "type": 3, "value": 0, "assignment": "program",
//                   "text": "/usr/bin/galculator"}]},
//       ... tables 1, 2, 3
//     ],
//     "macros": [{"id": 1, "name": "hello", "cycles": 1,
//                 "actions": [{"delayMs": 100, "keyId": 35, "key": "H", "direction": "press"}]}]
//   }
//
// Only slots that differ from an untouched slot are listed. An untouched slot is
// all zero, except that slots 256-273 carry their extra-key labels when the
// table's "extraKeyLabels" is true. Members that only explain ("key",
// "assignment", "macroCount", "textSize", "totalSize") are written for the reader
// and ignored on import. Whatever else a record holds (label, mark, the macro's
// reserved fields, actions left past its count, a name with bytes after its
// end) is written only when it is not zero, so that import gives back the same
// file byte for byte.
#pragma once

#include "model/profile_image.h"

#include <QJsonObject>
#include <optional>
#include <string>

namespace qv71t::cli {

QJsonObject profileToJson(const model::ProfileImage& image);
// nullopt with a one-line reason (naming the member) when the document is not a
// valid profile in this form.
std::optional<model::ProfileImage> profileFromJson(const QJsonObject& document, std::string& error);

} // namespace qv71t::cli
