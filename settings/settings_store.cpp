/*
 * Wraps one QSettings object behind a mutex and offers its values as optional text or 32-bit
 * numbers. The open functions differ only in where QSettings keeps its data; after that, reads and
 * writes take the same path through fullName. A store built without a QSettings object stays
 * closed, so methods check the pointer under the lock before using it. Writes end in flushLocked,
 * whose result tells the caller whether the data reached the store.
 */
#include "settings/settings_store.h"

#include <QSettings>

namespace qv71t::settings {

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings)) {}

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::openAppKey() {
    return std::make_unique<SettingsStore>(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kProductName)));
}

std::unique_ptr<SettingsStore> SettingsStore::openProfileStore() {
    return std::make_unique<SettingsStore>(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kCompanyKey),
        QString::fromLatin1(kProductName)));
}

std::unique_ptr<SettingsStore> SettingsStore::openFile(const QString& path) {
    return std::make_unique<SettingsStore>(std::make_unique<QSettings>(path, QSettings::IniFormat));
}

bool SettingsStore::isOpen() const {
    const std::scoped_lock lock(mutex_);
    return settings_ != nullptr;
}

QString SettingsStore::location() const {
    const std::scoped_lock lock(mutex_);
    return settings_ ? settings_->fileName() : QString();
}

// QSettings splits keys at "/", so section "PROFILES" and name "Flip" become "PROFILES/Flip".
// Needs no lock, since it reads no member.
QString SettingsStore::fullName(QStringView section, QStringView name) const {
    if (section.isEmpty()) {
        return name.toString();
    }
    return section.toString() + u'/' + name.toString();
}

std::optional<QString> SettingsStore::text(QStringView section, QStringView name) const {
    const std::scoped_lock lock(mutex_);
    if (!settings_) {
        return std::nullopt;
    }
    const QVariant value = settings_->value(fullName(section, name));
    if (!value.isValid() || !value.canConvert<QString>()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<std::uint32_t> SettingsStore::number(QStringView section, QStringView name) const {
    // Takes no lock of its own: text() locks the mutex, and std::mutex cannot be locked twice by
    // one thread. setNumber relies on setText in the same way.
    const std::optional<QString> value = text(section, name);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    // Signs and blanks are refused here because toULongLong would accept some of them. Parsing in
    // 64 bits then lets 4294967296 be seen as too large instead of wrapping to 0.
    for (const QChar c : *value) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qulonglong parsed = value->toULongLong(&ok, 10);
    if (!ok || parsed > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(parsed);
}

// The caller must hold mutex_ and have checked that settings_ is not null.
bool SettingsStore::flushLocked() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

bool SettingsStore::setText(QStringView section, QStringView name, const QString& value) {
    const std::scoped_lock lock(mutex_);
    if (!settings_) {
        return false;
    }
    settings_->setValue(fullName(section, name), value);
    return flushLocked();
}

bool SettingsStore::setNumber(QStringView section, QStringView name, std::uint32_t value) {
    return setText(section, name, QString::number(value));
}

std::vector<QString> SettingsStore::valueNames(QStringView section) const {
    const std::scoped_lock lock(mutex_);
    std::vector<QString> names;
    if (!settings_) {
        return names;
    }
    // The group is state of the shared QSettings object, so it must be ended before the lock is
    // released; otherwise later keys would be resolved inside this section.
    settings_->beginGroup(section.toString());
    for (const QString& name : settings_->childKeys()) {
        names.push_back(name);
    }
    settings_->endGroup();
    return names;
}

bool SettingsStore::replaceSection(QStringView section,
                                   const std::vector<std::pair<QString, QString>>& values) {
    const std::scoped_lock lock(mutex_);
    if (!settings_) {
        return false;
    }
    // An empty section passes an empty key, which QSettings takes as all keys of the current
    // group, so the whole store is emptied, other sections included.
    settings_->remove(section.toString());
    for (const auto& [name, value] : values) {
        settings_->setValue(fullName(section, name), value);
    }
    return flushLocked();
}

} // namespace qv71t::settings
