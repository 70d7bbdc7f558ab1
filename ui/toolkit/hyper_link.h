// Link label of the about box. A click opens the address with the desktop's
// URL handler; nothing else is ever run, and by default only web addresses go.
#pragma once

#include "ui/toolkit/focus_ring.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

class QTimer;

namespace qv71t {
class UserPrompt;
}

namespace qv71t::ui {

// Result of asking the desktop to open an address. `errorCode` uses the
// classic shell numbers (2 file not found, 31 no associated application, ...).
struct LinkOpenResult {
    bool opened = false;
    int errorCode = 0;
};

// Reason text for a shell error code ("Unknown Error (%d) occurred." for
// codes without their own text).
QString hyperlinkErrorReason(int errorCode);
// The whole warning: "Unable to open hyperlink:\n\n" followed by the reason.
QString hyperlinkFailureText(int errorCode);

// Opens `url` with QDesktopServices. When that fails: 2 for a local file that
// does not exist (or an empty address), else 31 (nothing handles the address).
LinkOpenResult openUrlWithDesktop(const QUrl& url);
// The link's default: opens only a plain http or https address with a host
// (acceptedWebAddress); any other address is refused with 31, unopened.
LinkOpenResult openWebAddressWithDesktop(const QUrl& url);

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    enum class Underline { Never, Hover, Always };
    using UrlOpener = std::function<LinkOpenResult(const QUrl&)>;

    explicit CHyperLink(QWidget* parent = nullptr);

    void setURL(const QString& url);
    QString url() const { return url_; }
    void setColours(const QColor& link, const QColor& visited, const QColor& hover);
    void setVisited(bool visited);
    bool isVisited() const { return visited_; }
    void setUnderline(Underline mode);
    void setAutoSize(bool on);
    bool isHovering() const { return hovering_; }
    QColor currentColour() const;

    // Seams: how the address is opened, and who shows the warning (without a
    // prompt a warning message box is shown).
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    void setUserPrompt(UserPrompt* prompt) { prompt_ = prompt; }

    // What a click does. Returns true when the address was opened.
    bool followLink();
    // The keyboard focus ring shows (the focus came from the keyboard).
    bool focusRingShown() const { return focusRing_.shown(*this); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Tab reaches the link; Enter or Space follows it as a click does.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void checkHover();
    void applyFont();
    void fitSize();

    QString url_;
    FocusRingState focusRing_;
    QColor linkColour_;
    QColor visitedColour_;
    QColor hoverColour_;
    Underline underline_ = Underline::Hover;
    bool visited_ = false;
    bool hovering_ = false;
    bool autoSize_ = true;
    QTimer* hoverTimer_ = nullptr;
    UrlOpener opener_;
    UserPrompt* prompt_ = nullptr;
};

} // namespace qv71t::ui
