#include "settings/ini_write_behind.h"

#include "settings/ini_file.h"

#include <QLoggingCategory>
#include <algorithm>

namespace qv71t::settings {
namespace {

Q_LOGGING_CATEGORY(lcWriteBehind, "qv71t.settings.write", QtWarningMsg)

} // namespace

bool IniWriteBehind::Value::sameKey(const QString& otherPath, QStringView otherSection,
                                    QStringView otherKey) const {
    // Section and key names compare as the INI files compare them.
    return path == otherPath && section.compare(otherSection, Qt::CaseInsensitive) == 0 &&
           key.compare(otherKey, Qt::CaseInsensitive) == 0;
}

IniWriteBehind::IniWriteBehind() = default;

IniWriteBehind::~IniWriteBehind() {
    {
        std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join(); // it writes what waits before it ends
    }
}

void IniWriteBehind::write(const QString& path, const QString& section, const QString& key,
                           const QString& value) {
    {
        std::scoped_lock lock(mutex_);
        const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Value& v) {
            return v.sameKey(path, section, key);
        });
        if (same != waiting_.end()) {
            same->value = value; // not written yet: only the newest value counts
        } else {
            waiting_.push_back({path, section, key, value});
        }
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { loop(); });
        }
    }
    wake_.notify_one();
}

std::optional<QString> IniWriteBehind::waiting(const QString& path, QStringView section,
                                               QStringView key) const {
    std::scoped_lock lock(mutex_);
    // The newest first: one taken by the writer may be followed by a newer one.
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
        if (it->sameKey(path, section, key)) {
            return it->value;
        }
    }
    return std::nullopt;
}

void IniWriteBehind::flush() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

std::uint64_t IniWriteBehind::failures() const {
    std::scoped_lock lock(mutex_);
    return failures_;
}

void IniWriteBehind::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return; // stopping, and nothing left to write
        }
        // Stays in the queue while it is written, so that `waiting` still
        // answers with it until the file holds it.
        const Value next = waiting_.front();
        writing_ = true;
        lock.unlock();
        QString error;
        const bool written =
            writeProfileString(next.path, next.section, next.key, next.value, &error);
        if (!written) {
            qCWarning(lcWriteBehind) << "cannot save" << next.key << "in" << next.path << error;
        }
        lock.lock();
        writing_ = false;
        failures_ += written ? 0 : 1;
        // A newer value set meanwhile replaced this one in place: it stays to be written.
        if (!waiting_.empty() && waiting_.front().sameKey(next.path, next.section, next.key) &&
            waiting_.front().value == next.value) {
            waiting_.pop_front();
        }
        if (waiting_.empty()) {
            drained_.notify_all();
        }
    }
}

} // namespace qv71t::settings
