// What the main window shows of unapplied edits: a small dot on each profile
// button whose profile has them, a glow around Apply, and "*" at the start of
// the window's title (the taskbar shows it).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

namespace qv71t::ui {

inline constexpr int kPendingProfileButtons = 3;

class PendingMarks final : public QObject {
    Q_OBJECT
public:
    // The dots and the glow are children of `window` laid over the buttons,
    // which must already be placed.
    PendingMarks(QWidget& window, std::array<QWidget*, kPendingProfileButtons> profileButtons,
                 QWidget& apply);

    // `profiles`: the profiles (0-2) with unapplied edits; `pending`: anything
    // at all is unapplied (also macros that no key plays).
    void show(const std::vector<int>& profiles, bool pending);
    [[nodiscard]] bool pending() const { return pending_; }
    [[nodiscard]] bool marked(int profile) const;

    // The window's title without the mark; the mark is put before it while
    // anything is pending.
    void setBaseTitle(const QString& title);

private:
    void place();
    void showTitle();

    QWidget& window_;
    std::array<QPointer<QWidget>, kPendingProfileButtons> profileButtons_;
    QPointer<QWidget> apply_;
    std::array<QWidget*, kPendingProfileButtons> dots_{};
    QWidget* glow_ = nullptr;
    QString baseTitle_;
    bool pending_ = false;
};

} // namespace qv71t::ui
