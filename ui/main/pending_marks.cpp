/*
 * Lays small marks for unapplied edits over the window's buttons and keeps the title's star in
 * step. The constructor makes the marks hidden; show() then places them anew, switches each on or
 * off and rewrites the title only when the pending state flips. The buttons are held through
 * QPointer, so one that has been deleted is skipped, while the marks belong to the window and live
 * as long as it does.
 */
#include "ui/main/pending_marks.h"

#include <QPainter>
#include <algorithm>

namespace qv71t::ui {

namespace {

// The skin's accent: amber on the dark face, like the selected profile's text.
const QColor kMarkColour(0xff, 0xb0, 0x4a);
constexpr int kDotSize = 10;
constexpr int kDotInset = 5;
constexpr int kGlowMargin = 3;

// A filled amber dot with a dark rim, so that it reads on light and dark button faces.
class PendingDot final : public QWidget {
public:
    explicit PendingDot(QWidget& parent) : QWidget(&parent) {
        // Clicks fall through to the button below; otherwise the dot would swallow those on its
        // corner.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        resize(kDotSize, kDotSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x10, 0x12, 0x18), 1.5));
        painter.setBrush(kMarkColour);
        // The 1.5 px pen reaches 0.75 px outside its path. With the path pulled in to 1..9 of the
        // 10 px widget, the rim ends at 0.25 and 9.75 and is not cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// An amber outline around Apply; the button stays clickable through it.
class ApplyGlow final : public QWidget {
public:
    explicit ApplyGlow(QWidget& parent) : QWidget(&parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor soft = kMarkColour;
        soft.setAlpha(90);
        painter.setPen(QPen(soft, 3));
        // Half of the 3 px pen lies outside the path, so an inset of 1.5 puts the glow's outer
        // edge exactly on the widget's border.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
        painter.setPen(QPen(kMarkColour, 1.2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 3, 3);
    }
};

} // namespace

PendingMarks::PendingMarks(QWidget& window,
                           std::array<QWidget*, kPendingProfileButtons> profileButtons,
                           QWidget& apply)
    : QObject(&window), window_(window), apply_(&apply) {
    for (int profile = 0; profile < kPendingProfileButtons; ++profile) {
        profileButtons_[profile] = profileButtons[profile];
        auto* dot = new PendingDot(window);
        dot->setObjectName(QStringLiteral("PENDING_PROFILE%1").arg(profile + 1));
        dot->hide();
        dots_[profile] = dot;
    }
    glow_ = new ApplyGlow(window);
    glow_->setObjectName(QStringLiteral("PENDING_APPLY"));
    glow_->hide();
}

void PendingMarks::place() {
    // Placed at each showing: the buttons may have moved with the skin's scale.
    for (int profile = 0; profile < kPendingProfileButtons; ++profile) {
        if (const QWidget* button = profileButtons_[profile]) {
            // geometry() is relative to the button's parent, so the marks land right only for
            // buttons that are direct children of the window.
            const QRect r = button->geometry();
            // QRect::right() is left + width - 1, hence the + 1. A button at x 100 and 60 wide has
            // right() 159: the dot starts at 145, covers 145 to 154 and leaves 5 px free.
            dots_[profile]->move(r.right() - kDotInset - kDotSize + 1, r.top() + kDotInset);
            dots_[profile]->raise();
        }
    }
    if (const QWidget* apply = apply_.data()) {
        glow_->setGeometry(
            apply->geometry().adjusted(-kGlowMargin, -kGlowMargin, kGlowMargin, kGlowMargin));
        glow_->raise();
    }
}

void PendingMarks::show(const std::vector<int>& profiles, bool pending) {
    place();
    for (int profile = 0; profile < kPendingProfileButtons; ++profile) {
        const bool on = std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
        dots_[profile]->setVisible(on);
    }
    const QWidget* apply = apply_.data();
    // Apply's enabled state is read only here, so a later change of it shows at the next show().
    glow_->setVisible(pending && apply && apply->isEnabled());
    if (pending != pending_) {
        pending_ = pending;
        showTitle();
    }
}

bool PendingMarks::marked(int profile) const {
    // isHidden() tells whether the dot itself was switched off; isVisible() would also be false
    // while the whole window is hidden.
    return profile >= 0 && profile < kPendingProfileButtons && !dots_[profile]->isHidden();
}

void PendingMarks::setBaseTitle(const QString& title) {
    baseTitle_ = title;
    showTitle();
}

void PendingMarks::showTitle() {
    window_.setWindowTitle(pending_ ? QStringLiteral("*") + baseTitle_ : baseTitle_);
}

} // namespace qv71t::ui
