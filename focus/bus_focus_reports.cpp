#include "focus/bus_focus_reports.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

namespace qv71t::focus {
namespace {

Q_LOGGING_CATEGORY(lcBusFocus, "qv71t.appprofiles.focus", QtInfoMsg)

} // namespace

BusFocusReports::BusFocusReports(QDBusConnection connection, QString serviceName,
                                 QString objectPath)
    : connection_(std::move(connection)), serviceName_(std::move(serviceName)),
      objectPath_(std::move(objectPath)) {}

BusFocusReports::~BusFocusReports() = default;

void BusFocusReports::listen(const QString& trustedName,
                             std::function<void(const WindowReport&)> received) {
    trustedName_ = trustedName;
    received_ = std::move(received);
    delete watcher_;
    watcher_ = new QDBusServiceWatcher(trustedName, connection_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& /*name*/, const QString& /*old*/, const QString& owner) {
                trustedOwner_ = owner;
            });
    trustedOwner_.clear();
    if (QDBusConnectionInterface* bus = connection_.interface(); bus != nullptr) {
        const QDBusReply<QString> owner = bus->serviceOwner(trustedName);
        if (owner.isValid()) {
            trustedOwner_ = owner.value();
        }
    }
}

void BusFocusReports::WindowActivated(const QString& resourceClass, const QString& resourceName,
                                      const QString& desktopFileName, const QString& caption) {
    const QString sender = calledFromDBus() ? message().service() : QString();
    if (!received_ || trustedOwner_.isEmpty() || sender != trustedOwner_) {
        qCDebug(lcBusFocus, "a focus report from %s (not %s) is dropped", qPrintable(sender),
                qPrintable(trustedName_));
        if (calledFromDBus()) {
            sendErrorReply(
                QDBusError::AccessDenied,
                trustedName_.isEmpty()
                    ? QStringLiteral("this session takes no focus reports over the bus")
                    : QStringLiteral("focus reports are taken from %1 only").arg(trustedName_));
        }
        return;
    }
    received_({resourceClass, resourceName, desktopFileName, caption});
}

} // namespace qv71t::focus
