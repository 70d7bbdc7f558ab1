// INI values written on a thread of their own, so that the thread that sets
// them never waits for the disk: each write replaces the whole file and syncs
// it (writeProfileString), which takes from a few to several hundred
// milliseconds on a busy disk. Values are written in the order set; a value
// set again while the earlier one still waits takes its place. Whatever still
// waits is written before the destructor returns: nothing set is lost at exit.
#pragma once

#include <QString>
#include <QStringView>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace qv71t::settings {

class IniWriteBehind {
public:
    IniWriteBehind();
    ~IniWriteBehind(); // writes what waits
    IniWriteBehind(const IniWriteBehind&) = delete;
    IniWriteBehind& operator=(const IniWriteBehind&) = delete;

    // Queues `key`=`value` in `section` of the INI file at `path`. Any thread.
    void write(const QString& path, const QString& section, const QString& key,
               const QString& value);
    // The value set for the key that is not on disk yet, if any. Any thread.
    [[nodiscard]] std::optional<QString> waiting(const QString& path, QStringView section,
                                                 QStringView key) const;
    // Returns once every value set so far was written or failed.
    void flush();
    // Writes that failed (each is also logged with its reason).
    [[nodiscard]] std::uint64_t failures() const;

private:
    struct Value {
        QString path;
        QString section;
        QString key;
        QString value;
        [[nodiscard]] bool sameKey(const QString& otherPath, QStringView otherSection,
                                   QStringView otherKey) const;
    };
    void loop();

    mutable std::mutex mutex_; // guards everything below but thread_
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<Value> waiting_;
    bool writing_ = false; // the writer holds a value taken from waiting_
    bool stopping_ = false;
    std::uint64_t failures_ = 0;
    std::thread thread_; // started by the first write, under mutex_
};

} // namespace qv71t::settings
