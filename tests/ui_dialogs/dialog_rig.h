// A key-assignment dialog wired to a ProfileSync on the in-process simulated
// keyboard, with a host, desktop and keyboard grab that record what they are
// asked, and helpers that send key events carrying native scan codes.
#pragma once

#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "tests/model/sim_rig.h"
#include "ui/dialogs/composite_dialog.h"
#include "ui/dialogs/desktop_actions.h"
#include "ui/dialogs/keyboard_grab.h"
#include "ui/dialogs/macro_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace qv71t::ui::testing {

// Button ids of ordinary keys in these tests: 2000 + key id.
inline constexpr int kKeyButtonBase = 2000;
inline int buttonOf(model::KeyId id) {
    return kKeyButtonBase + id;
}

class TestHost final : public CompositeHost {
public:
    int shownProfile() const override { return profile; }
    model::KeyId keyIdOfButton(int id) const override {
        return id > kKeyButtonBase && id < kKeyButtonBase + 512
                   ? static_cast<model::KeyId>(id - kKeyButtonBase)
                   : 0;
    }
    QRect keyButtonScreenRect(int) const override { return keyRect; }
    void showKeyButtonOpen(int id, bool open) override { openLooks.push_back({id, open}); }
    void keyAssignmentsChanged() override { ++changes; }

    int profile = 0;
    QRect keyRect{100, 100, 40, 40};
    std::vector<std::pair<int, bool>> openLooks;
    int changes = 0;
};

class FakeGrab final : public KeyboardGrab {
public:
    bool grab(QWidget&) override {
        ++grabs;
        held_ = possible;
        return held_;
    }
    void release() override {
        if (held_)
            ++releases;
        held_ = false;
    }
    bool held() const override { return held_; }
    // The window system takes the grab away (a popup closed) and it cannot be taken again.
    void lose() {
        held_ = false;
        reportLost();
    }

    bool possible = true;
    int grabs = 0;
    int releases = 0;

private:
    bool held_ = false;
};

class FakeDesktop final : public DesktopActions {
public:
    bool openUrl(const QUrl& url) override {
        urls.push_back(url);
        return opens;
    }
    QString onScreenKeyboard() const override { return osk; }
    bool startProgram(const QString& path) override {
        started.push_back(path);
        return true;
    }
    QString osk;
    bool opens = true; // false: a desktop where no program opens an address
    std::vector<QUrl> urls;
    QStringList started;
};

struct DialogRig {
    // `programDir`: where the language files are (the build's program folder by default).
    explicit DialogRig(sim::SimOptions options = {},
                       const QString& programDir = QStringLiteral(QV71T_OUTPUT_DIR),
                       std::uint32_t language = settings::kLanguageEnglish,
                       std::chrono::milliseconds idleLimit = kKeyboardHoldIdleLimit)
        : languageId(language), holdIdleLimit(idleLimit), sim(options, "dialog"),
          texts(programDir, nullptr, [this] { return languageId; }),
          profileStore(
              settings::SettingsStore::openFile(storeDir.filePath(QStringLiteral("profiles.ini")))),
          dialog(services(), host) {
        sim.sync.syncFromKeyboard();
        host.profile = sim.sync.activeProfile();
    }

    // `otherGrab`: a keyboard grab other than the fake one.
    CompositeServices services(KeyboardGrab* otherGrab = nullptr,
                               UserPrompt* otherPrompt = nullptr) {
        const QString skins = QStringLiteral(QV71T_OUTPUT_DIR "/Skins");
        return CompositeServices{sim.sync,
                                 texts,
                                 *profileStore,
                                 otherPrompt != nullptr ? *otherPrompt : sim.prompt,
                                 desktop,
                                 otherGrab != nullptr ? *otherGrab : grab,
                                 skins + QStringLiteral("/Composite.ini"),
                                 skins,
                                 QStringLiteral(QV71T_OUTPUT_DIR "/Help"),
                                 standardMacroCommit(),
                                 holdIdleLimit};
    }

    // Opens the dialog for a key (or an extra-key button id) and waits until it is active.
    bool open(int buttonId) {
        if (!dialog.showForKey(buttonId))
            return false;
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }

    model::KeyAssignment slot(std::size_t table, std::size_t index) {
        return sim.sync.withWorkingConfig(
            [&](const model::WorkingConfig& w) { return w.slot(table, index); });
    }
    void setSlot(std::size_t table, std::size_t index, model::KeyAssignment a,
                 std::u16string text = {}) {
        sim.sync.withWorkingConfig([&](model::WorkingConfig& w) {
            w.slot(table, index) = a;
            w.slotString(table, index) = text;
        });
    }

    // The user clicks the key field: the dialog waits for a key and holds the keyboard.
    void clickKeyField() { QTest::mouseClick(&child<QLineEdit>("FUNC_KEY_INPUT"), Qt::LeftButton); }

    template <typename T> T& child(const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr)
            throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }

    // A key event with the native scan code of Linux key code `evdev`; true when it was swallowed.
    bool key(unsigned evdev, bool press, bool autoRepeat = false, ulong timestamp = 0,
             int qtKey = 0) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &dialog)
            target = &dialog;
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier,
                        evdev + 8, 0, 0, QString(), autoRepeat);
        event.setTimestamp(timestamp);
        return QApplication::sendEvent(target, &event);
    }
    void tap(unsigned evdev, ulong at = 0) {
        key(evdev, true, false, at);
        key(evdev, false, false, at + 1);
    }

    QTemporaryDir storeDir;
    std::uint32_t languageId; // the language in force; tests may switch it
    std::chrono::milliseconds holdIdleLimit;
    model::testing::SimRig sim;
    settings::TextTable texts;
    std::unique_ptr<settings::SettingsStore> profileStore;
    FakeDesktop desktop;
    FakeGrab grab;
    TestHost host;
    CompositeDialog dialog;
};

} // namespace qv71t::ui::testing
