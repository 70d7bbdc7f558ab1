/*
 * Puts an icon with a small menu in the desktop's tray and turns clicks on it into signals. The
 * constructor builds the menu, but the tray object comes with the first create() and is reused by
 * later ones. From create() until removeIcon() the icon counts as present; outside that span
 * notify() and setIcon() do nothing. Menu entries and the double click both end in runCommand(),
 * which only emits a signal and leaves the work to whoever is connected.
 */
#include "ui/main/tray_icon.h"

#include "settings/text_table.h"
#include "ui/toolkit/skin_picture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace qv71t::ui {

QString trayIconFile(const QString& skinDir, int iconId) {
    return QDir(skinDir).filePath(QStringLiteral("icon%1.png").arg(iconId));
}

QIcon loadTrayIcon(const QString& skinDir, int iconId) {
    QIcon icon;
    auto add = [&icon](const QString& path, qreal ratio) {
        QImage picture = loadPictureFile(path);
        if (picture.isNull()) {
            return;
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(picture));
        // With ratio 2.0 a picture of 32 pixels counts as 16 logical ones, which lets Qt pick it
        // for high-density screens.
        pixmap.setDevicePixelRatio(ratio);
        icon.addPixmap(pixmap);
    };
    const QDir dir(skinDir);
    for (const int size : kTrayIconSizes) {
        const QString sized = QStringLiteral("icon%1-%2").arg(iconId).arg(size);
        add(dir.filePath(sized + QStringLiteral(".png")), 1.0);
        add(dir.filePath(sized + QStringLiteral("@2x.png")), 2.0);
    }
    // The large picture serves every size the panel asks for beyond these.
    add(trayIconFile(skinDir, iconId), 1.0);
    return icon;
}

CTrayIcon::CTrayIcon(const QString& skinDir, const settings::TextTable& texts, QObject* parent)
    : QObject(parent), skinDir_(skinDir), texts_(texts), menu_(std::make_unique<QMenu>()) {
    menu_->setObjectName(QStringLiteral("trayMenu"));
    // The entries start without text; retranslate() fills them in and looks each one up with at(),
    // so it must run after all three are added.
    auto add = [this](int command, const char* name) {
        QAction* action = menu_->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        action->setData(command);
        actions_[command] = action;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        return action;
    };
    QAction* open = add(TRAY_COMMAND_OPEN, "trayOpen");
    menu_->setDefaultAction(open); // shown in bold
    add(TRAY_COMMAND_ABOUT, "trayAbout");
    menu_->addSeparator();
    add(TRAY_COMMAND_EXIT, "trayExit");
    retranslate();
}

CTrayIcon::~CTrayIcon() {
    // The tray object is a QObject child and outlives menu_, which goes with the members; hiding
    // the icon here takes it down while its menu still exists.
    removeIcon();
}

bool CTrayIcon::desktopHasTray() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon CTrayIcon::loadIcon(int iconId) {
    auto it = icons_.find(iconId);
    if (it == icons_.end()) {
        // Each id is read from disk once. A null icon is kept too, so a picture added later is not
        // noticed.
        it = icons_.emplace(iconId, loadTrayIcon(skinDir_, iconId)).first;
    }
    return it->second;
}

void CTrayIcon::create(int iconId) {
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setObjectName(QStringLiteral("trayIcon"));
        tray_->setContextMenu(menu_.get());
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // A single click does nothing visible; a double click runs the default item.
                    if (reason == QSystemTrayIcon::DoubleClick) {
                        runCommand(TRAY_COMMAND_OPEN);
                    }
                });
    }
    iconId_ = iconId;
    tray_->setIcon(loadIcon(iconId));
    tray_->setToolTip(tip());
    tray_->show();
    present_ = true;
}

void CTrayIcon::removeIcon() {
    if (present_ && tray_ != nullptr) {
        tray_->hide();
    }
    present_ = false;
}

void CTrayIcon::notify(const QString& title, const QString& text) {
    if (!present_ || tray_ == nullptr) {
        return;
    }
    tray_->showMessage(title, text, QSystemTrayIcon::Information);
    emit notified(text);
}

void CTrayIcon::setIcon(int iconId) {
    // The same id again costs nothing, because create() and this method both record the id shown.
    if (!present_ || iconId == iconId_) {
        return;
    }
    iconId_ = iconId;
    tray_->setIcon(loadIcon(iconId));
}

QString CTrayIcon::tip() const {
    return texts_.text(u"KEYBOARD_TRAY_DESC");
}

void CTrayIcon::retranslate() {
    actions_.at(TRAY_COMMAND_OPEN)->setText(texts_.text(u"MENU_11"));
    actions_.at(TRAY_COMMAND_ABOUT)->setText(texts_.text(u"MENU_22"));
    actions_.at(TRAY_COMMAND_EXIT)->setText(texts_.text(u"MENU_33"));
    if (present_) {
        // Only create() sets up the tray object, so the tooltip is touched just while the icon is
        // present; create() sets a current one itself.
        tray_->setToolTip(tip());
    }
}

QAction* CTrayIcon::action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void CTrayIcon::runCommand(int command) {
    switch (command) {
    case TRAY_COMMAND_OPEN:
        emit openRequested();
        break;
    case TRAY_COMMAND_ABOUT:
        emit aboutRequested();
        break;
    case TRAY_COMMAND_EXIT:
        emit exitRequested();
        break;
    default:
        break;
    }
}

} // namespace qv71t::ui
