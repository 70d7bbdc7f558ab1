/*
 * Keeps named text values in a QSettings object, or in nothing at all when the store is closed.
 * The open functions check the path first and only then let QSettings touch the file. Members that
 * use settings_ hold mutex_ meanwhile, and a write syncs before it returns, so its result tells
 * whether the sync succeeded. Numbers are stored as decimal text and take the lock only through
 * text() and setText().
 */
#include "settings/settings_store.h"

#include "platform/file_read.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

namespace qv71t::settings {
namespace {

Q_LOGGING_CATEGORY(lcStore, "qv71t.settings.store", QtWarningMsg)

// The native store's file for `organization` (and `application`) under the
// user's configuration folder, as QSettings names it.
QString nativeUserFile(const QString& organization, const QString& application) {
    // Must give the same file that QSettings will open, or openChecked tests the wrong one:
    // organization "A" with application "B" gives "<config>/A/B.conf", and without an application
    // "<config>/A.conf".
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
                   organization;
    if (!application.isEmpty()) {
        path += u'/' + application;
    }
    return path + QStringLiteral(".conf");
}

// QSettings reads its file as soon as it is made and would wait forever on a
// named pipe there: anything but a regular file (or none) gives a closed store,
// whose reads give the defaults, and says so once.
template <typename MakeSettings>
std::unique_ptr<SettingsStore> openChecked(const QString& path, MakeSettings makeSettings) {
    if (const auto why =
            platform::whyNotARegularFile(QFileInfo(path).filesystemAbsoluteFilePath())) {
        qCWarning(lcStore).noquote() << path << "is" << QString::fromStdString(*why)
                                     << "and not a settings file: the settings keep their"
                                        " defaults and changes are not kept";
        return std::make_unique<SettingsStore>();
    }
    // makeSettings is a callable rather than a finished QSettings, since building that argument
    // would already have read the file before the check.
    return std::make_unique<SettingsStore>(makeSettings());
}

} // namespace

SettingsStore::SettingsStore() = default;

// A null pointer makes a closed store, the same as the default constructor.
SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::openAppKey() {
    const QString product = QString::fromLatin1(kProductName);
    return openChecked(nativeUserFile(product, {}), [&] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, product);
    });
}

std::unique_ptr<SettingsStore> SettingsStore::openProfileStore() {
    const QString company = QString::fromLatin1(kCompanyKey);
    const QString product = QString::fromLatin1(kProductName);
    return openChecked(nativeUserFile(company, product), [&] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, company,
                                           product);
    });
}

std::unique_ptr<SettingsStore> SettingsStore::openFile(const QString& path) {
    return openChecked(path,
                       [&] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}

// Tells only that a QSettings is held, not that its file exists or can be written.
bool SettingsStore::isOpen() const {
    const std::scoped_lock lock(mutex_);
    return settings_ != nullptr;
}

QString SettingsStore::location() const {
    const std::scoped_lock lock(mutex_);
    return settings_ ? settings_->fileName() : QString();
}

// QSettings splits keys at '/', so "OpenRGB" and "port" give "OpenRGB/port". An empty section must
// not leave a leading slash, and a '/' inside `name` would put the value into a subsection.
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
    // A missing key comes back as an invalid QVariant; a stored empty text is valid and is
    // returned as an empty string, not as nothing.
    const QVariant value = settings_->value(fullName(section, name));
    if (!value.isValid() || !value.canConvert<QString>()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<std::uint32_t> SettingsStore::number(QStringView section, QStringView name) const {
    // text() locks mutex_, which is not recursive, so this must not be called with the lock held.
    const std::optional<QString> value = text(section, name);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    // toULongLong would also take surrounding blanks and a plus sign; here " 5" and "+5" are no
    // numbers.
    for (const QChar c : *value) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    // Parsed in 64 bits so that the range can be tested: 4294967295 passes, 4294967296 is refused,
    // and a value too long even for 64 bits clears `ok`.
    const qulonglong parsed = value->toULongLong(&ok, 10);
    if (!ok || parsed > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(parsed);
}

// The caller holds mutex_ and has checked that settings_ is not null. sync() returns nothing, so a
// failure shows only in status().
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
    // The group is state of the shared QSettings object: without the matching endGroup() before
    // the lock is released, later keys from fullName() would be taken relative to this section.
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
    // Removes subsections too, and an empty section name clears the whole store. With empty
    // `values` the section is simply deleted. The lock spans removal and writing, so other threads
    // using this store see the old section or the new one.
    settings_->remove(section.toString());
    for (const auto& [name, value] : values) {
        settings_->setValue(fullName(section, name), value);
    }
    return flushLocked();
}

} // namespace qv71t::settings
