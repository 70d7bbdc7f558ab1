/*
 * Joins a checkable menu entry to the OpenRGB server and ties both to the main window. The
 * constructor makes only the entry; attach() creates the target, the server and the drop report,
 * and until then choose() and followPresence() do nothing. The check mark tells whether the server
 * is listening, not what the settings hold, so showState() follows each start or stop. Keyboard
 * news updates connected_, and followPresence() passes it to the server only when the target's
 * presence has changed.
 */
#include "ui/main/openrgb_part.h"

#include "common/terminal_text.h"
#include "common/text_format.h"
#include "common/text_keys.h"
#include "settings/openrgb_settings.h"
#include "settings/text_table.h"
#include "ui/main/lighting_queue.h"
#include "ui/main/main_window.h"
#include "ui/main/side_functions.h"
#include "ui/main/tray_icon.h"
#include "ui/main/ui_log.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

namespace qv71t::ui {

OpenRgbPart::OpenRgbPart(const settings::TextTable& texts, settings::SettingsStore& appKey,
                         std::function<void(int shownProfile)> refreshPanel)
    : texts_(texts), appKey_(appKey), refreshPanel_(std::move(refreshPanel)),
      action_(new QAction(this)) {
    action_->setObjectName(QStringLiteral("MENU_OPENRGB"));
    action_->setCheckable(true);
    connect(action_, &QAction::toggled, this, &OpenRgbPart::choose);
    retranslate();
}

OpenRgbPart::~OpenRgbPart() = default;

void OpenRgbPart::addToTray(CTrayIcon& tray) {
    // Above the separator that stands over Exit.
    QMenu& menu = tray.menu();
    QAction* before = tray.action(TRAY_COMMAND_EXIT);
    const QList<QAction*> items = menu.actions();
    const qsizetype exitAt = items.indexOf(before);
    // The entry joins the group above the separator: A, separator, Exit becomes A, entry,
    // separator, Exit. An index of 0 or -1 has no item before it to look at.
    if (exitAt > 0 && items.at(exitAt - 1)->isSeparator())
        before = items.at(exitAt - 1);
    menu.insertAction(before, action_);
}

void OpenRgbPart::attach(CVantorDlg& window) {
    window_ = &window;
    connected_ = window.isConnected();
    if (auto* side = window.findChild<SideFunctions*>())
        side->menu().addAction(action_);
    // The target reads connected_ through this object at each question, so a lost keyboard counts
    // at once. The server below holds a reference to the target, which is why the target is made
    // first.
    target_ = std::make_unique<OpenRgbLightingTarget>(OpenRgbTargetServices{
        window.lighting(), window.lightingQueue(), window.texts(), [this] { return connected_; },
        [this] {
            if (refreshPanel_ && window_)
                refreshPanel_(window_->shownProfileIndex());
        }});
    server_ = std::make_unique<openrgb::SdkServer>(*target_);
    // A client that reconnects in a loop is refused each time: the log names
    // the first few and counts the rest.
    dropReport_ = std::make_unique<openrgb::DropReport>(
        [](const QString& line) { qCWarning(lcUi, "OpenRGB server: %s", qPrintable(line)); });
    connect(server_.get(), &openrgb::SdkServer::clientDropped, dropReport_.get(),
            &openrgb::DropReport::dropped);
    connect(&window.lightingQueue(), &LightingQueue::lightingRead, this,
            &OpenRgbPart::followPresence);
    // Once the event loop runs: a taken port's notice then comes after the
    // window, not in the middle of building it.
    if (settings::readOpenRgbSettings(appKey_).enabled) {
        // Tied to this object, so the start is dropped if the part is destroyed before the event
        // loop gets to it.
        QTimer::singleShot(0, this, [this] {
            start();
            showState();
        });
    }
    showState();
}

void OpenRgbPart::retranslate() {
    action_->setText(texts_.text(text_key::MENU_OPENRGB));
}

void OpenRgbPart::profileSynced() {
    connected_ = window_ && window_->isConnected();
    followPresence();
}

void OpenRgbPart::deviceLost() {
    connected_ = false; // the connection state may still say otherwise for a moment
    followPresence();
}

void OpenRgbPart::followPresence() {
    if (!target_ || !server_)
        return;
    const bool present = target_->present();
    // The signals behind this can repeat with the same answer; clients are told once per change.
    if (present == present_)
        return;
    present_ = present;
    server_->deviceListChanged();
}

bool OpenRgbPart::start() {
    const settings::OpenRgbSettings wanted = settings::readOpenRgbSettings(appKey_);
    if (!wanted.badPort.isEmpty() && !badPortNamed_) {
        badPortNamed_ = true;
        qCWarning(lcUi, "the OpenRGB port setting \"%s\" is no port from 1 to 65535: %u is used",
                  terminalSafe(wanted.badPort.toStdString()).c_str(), unsigned{wanted.port});
    }
    // Noted before listening, so that followPresence() later compares with the state the first
    // client finds.
    present_ = target_->present();
    if (server_->listen(wanted.port)) {
        qCInfo(lcUi, "OpenRGB server listening on %s",
               qPrintable(settings::openRgbAddress(server_->port())));
        return true;
    }
    const std::string why = server_->errorText().toStdString();
    qCWarning(lcUi, "OpenRGB server: port %u could not be used (%s); running without the server",
              unsigned{wanted.port}, why.c_str());
    if (window_) {
        const std::string text = formatText(texts_.text(text_key::OPENRGB_PORT_TAKEN).toStdString(),
                                            {std::int64_t{wanted.port}, std::string_view(why)});
        window_->prompt().inform({std::string(text_key::OPENRGB_PORT_TAKEN), text});
    }
    return false;
}

void OpenRgbPart::choose(bool on) {
    if (!server_)
        return;
    // A failed write is only logged: the server still follows the choice for this run.
    if (!settings::writeOpenRgbEnabled(appKey_, on))
        qCWarning(lcUi, "the OpenRGB setting could not be written");
    if (on)
        start();
    else
        server_->close();
    // Takes the check mark off again when the port could not be opened.
    showState();
}

void OpenRgbPart::showState() {
    // setChecked() would emit toggled and so call choose(). Unblocked, a start that failed on a
    // taken port would run choose(false) and store the setting as off.
    const QSignalBlocker quiet(action_);
    action_->setChecked(server_ && server_->isListening());
}

} // namespace qv71t::ui
