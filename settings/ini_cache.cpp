/*
 * Answers section lookups from INI files kept in memory, comparing the file's current stamp with
 * the kept one on each call that names a path. A hit is served under the mutex, and a section is
 * parsed from the kept bytes the first time it is asked for. A miss reads the file without holding
 * the mutex and stores it only when the stamps before and after the read agree. When the cache is
 * full, the entry used longest ago makes way.
 */
#include "settings/ini_cache.h"

#include "platform/file_read.h"
#include "settings/ini_document.h"
#include "settings/ini_file.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace qv71t::settings {
namespace {

// Only files of ordinary INI size are kept, and only a few of them.
constexpr qsizetype kLargestKeptBytes = 1 << 20;
// Together with the size limit this bounds the kept file bytes at 32 MiB; the parsed sections come
// on top.
constexpr std::size_t kMostKeptFiles = 32;
// A file written this recently may be written again within the same tick of
// its modification time.
constexpr std::int64_t kSettleNs = 2'000'000'000;

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// A file changed 1.5 seconds ago is not settled. Neither is one with a time in the future, since
// the difference is then negative.
bool settled(const platform::FileStamp& stamp) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return now - stamp.modifiedNs > kSettleNs;
}

// The sections are parsed from these bytes, so stamp, bytes and sections must be replaced
// together. Asking for "Main" and "main" keeps two equal sections.
struct KeptFile {
    platform::FileStamp stamp;
    QByteArray bytes;
    // Sections looked up so far, by the name as asked.
    std::map<QString, IniSection> sections;
    std::uint64_t lastUse = 0;
};

} // namespace

struct IniCache::State {
    std::mutex mutex;                  // guards files and useCount
    std::map<QString, KeptFile> files; // a few files: a tree is enough
    std::uint64_t useCount = 0;
    // Atomic because it is counted outside the mutex.
    std::atomic<std::uint64_t> fileReads{0};

    // The caller must hold the mutex. At most 31 files remain afterwards, so the one about to be
    // added is the 32nd.
    void makeRoom() {
        while (files.size() >= kMostKeptFiles) {
            auto oldest = files.begin();
            for (auto it = files.begin(); it != files.end(); ++it) {
                if (it->second.lastUse < oldest->second.lastUse) {
                    oldest = it;
                }
            }
            files.erase(oldest);
        }
    }
};

IniCache::IniCache() : state_(std::make_unique<State>()) {}

IniCache::~IniCache() = default;

IniCache& IniCache::shared() {
    static IniCache cache;
    return cache;
}

IniSection IniCache::section(const QString& path, QStringView section, IniRead* status) {
    IniSection copy;
    // The copy is made inside the callback because the reference may point into an entry that
    // another thread can drop once the lock is released.
    visitSection(
        path, section, [&copy](const IniSection& found) { copy = found; }, status);
    return copy;
}

// Whichever way a call ends, visit runs once and after the status is set. It gets an empty section
// when the path is empty or the read fails.
void IniCache::visitSection(const QString& path, QStringView section,
                            const std::function<void(const IniSection&)>& visit, IniRead* status) {
    const auto report = [status](IniRead read) {
        if (status != nullptr) {
            *status = read;
        }
    };
    if (path.isEmpty()) {
        report(IniRead::Missing);
        visit(IniSection());
        return;
    }
    // Taken before the read, so that a change during the read shows up as a different stamp
    // afterwards.
    const std::optional<platform::FileStamp> stamp = platform::regularFileStamp(fsPath(path));
    if (stamp) {
        const std::scoped_lock lock(state_->mutex);
        const auto kept = state_->files.find(path);
        if (kept != state_->files.end() && kept->second.stamp == *stamp) {
            KeptFile& file = kept->second;
            file.lastUse = ++state_->useCount;
            report(IniRead::Ok);
            auto found = file.sections.find(section.toString());
            if (found == file.sections.end()) {
                found =
                    file.sections
                        .emplace(section.toString(), IniDocument::readSection(file.bytes, section))
                        .first;
            }
            visit(found->second);
            return;
        }
    }

    // Read the file; keep it only when the version read is the one stamped
    // and it has settled.
    QByteArray bytes;
    // Reading outside the lock keeps a slow disk from holding up other lookups. Two threads may
    // read the same file at once; the later one simply replaces the entry.
    const IniRead read = readIniBytes(path, kMaxIniBytes, bytes);
    state_->fileReads.fetch_add(1, std::memory_order_relaxed);
    report(read);
    if (read != IniRead::Ok) {
        forget(path);
        visit(IniSection());
        return;
    }
    IniSection result = IniDocument::readSection(bytes, section);
    const std::optional<platform::FileStamp> after = platform::regularFileStamp(fsPath(path));
    if (stamp && after && *after == *stamp && settled(*stamp) && bytes.size() == stamp->size &&
        bytes.size() <= kLargestKeptBytes) {
        const std::scoped_lock lock(state_->mutex);
        // Replacing an entry does not enlarge the map, so another file is pushed out only for a
        // new path.
        if (state_->files.find(path) == state_->files.end()) {
            state_->makeRoom();
        }
        KeptFile& file = state_->files[path];
        file.stamp = *stamp;
        file.bytes = std::move(bytes);
        // Sections of a replaced entry came from the older bytes and must not outlive them.
        file.sections.clear();
        file.sections.emplace(section.toString(), result);
        file.lastUse = ++state_->useCount;
    } else {
        // An entry that may be left from an older version is of no use now and would only take up
        // a place.
        forget(path);
    }
    visit(result);
}

void IniCache::forget(const QString& path) {
    const std::scoped_lock lock(state_->mutex);
    state_->files.erase(path);
}

std::uint64_t IniCache::fileReads() const {
    return state_->fileReads.load(std::memory_order_relaxed);
}

} // namespace qv71t::settings
