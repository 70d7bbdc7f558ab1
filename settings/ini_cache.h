// The parsed form of recently read INI files, one entry per file version, so
// that a window placing fifty controls from one skin file reads and scans the
// file once instead of fifty times. Every lookup still looks at the file
// (one stat): a file replaced, rewritten or grown is read again at once, so
// a lookup answers as a fresh read would.
//
// A file changed within the last moments is never kept: file times are
// coarser than the writes that may follow each other within them, so such a
// file is read again at every lookup until it has settled.
#pragma once

#include "settings/ini_section.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>

namespace qv71t::settings {

enum class IniRead;

class IniCache {
public:
    IniCache();
    ~IniCache();
    IniCache(const IniCache&) = delete;
    IniCache& operator=(const IniCache&) = delete;

    // The entries of `section` of the INI file at `path` (a section that
    // does not exist when the file is missing or refused); `status` says
    // which. Any thread.
    IniSection section(const QString& path, QStringView section, IniRead* status = nullptr);
    // The same without a copy of the section: `visit` sees it at once, under
    // the cache's lock (it must not call the cache). For single lookups,
    // whose cost then no longer grows with the section's size.
    void visitSection(const QString& path, QStringView section,
                      const std::function<void(const IniSection&)>& visit,
                      IniRead* status = nullptr);

    // Forgets `path` (after this process wrote it).
    void forget(const QString& path);

    // How often a file was read from disk, for benchmarks and tests.
    [[nodiscard]] std::uint64_t fileReads() const;

    // The one cache of the process, behind the private-profile functions.
    static IniCache& shared();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace qv71t::settings
