// The focus reports that the compositor's script or extension sends over
// the session bus: object /org/qv71t/Keyboard/Focus, interface
// org.qv71t.Keyboard1.Focus, method WindowActivated(resourceClass,
// resourceName, desktopFileName, caption; our script and extension send the
// caption empty, as whoever owns the name hears them). Any program on the bus can call
// it: only calls from the current owner of the trusted name (org.kde.KWin,
// org.gnome.Shell) count; others are answered with an error and dropped.
#pragma once

#include "focus/window_report.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>

class QDBusServiceWatcher;

namespace qv71t::focus {

class BusFocusReports final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.qv71t.Keyboard1.Focus")
public:
    static constexpr char kInterface[] = "org.qv71t.Keyboard1.Focus";

    // `serviceName`, `objectPath`: where the program offers this object
    // (what the compositor's script calls).
    BusFocusReports(QDBusConnection connection, QString serviceName, QString objectPath);
    ~BusFocusReports() override;

    [[nodiscard]] QDBusConnection connection() const { return connection_; }
    [[nodiscard]] const QString& serviceName() const { return serviceName_; }
    [[nodiscard]] const QString& objectPath() const { return objectPath_; }
    // From now on, reports from the owner of `trustedName` go to `received`.
    void listen(const QString& trustedName, std::function<void(const WindowReport&)> received);

public slots:
    Q_SCRIPTABLE void WindowActivated(const QString& resourceClass, const QString& resourceName,
                                      const QString& desktopFileName, const QString& caption);

private:
    QDBusConnection connection_;
    QString serviceName_, objectPath_;
    QString trustedName_;
    QString trustedOwner_; // unique name of the trusted name's owner; empty: none
    QDBusServiceWatcher* watcher_ = nullptr;
    std::function<void(const WindowReport&)> received_;
};

} // namespace qv71t::focus
