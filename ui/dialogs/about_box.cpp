#include "ui/dialogs/about_box.h"

#include "settings/text_table.h"
#include "ui/dialogs/desktop_seams.h"
#include "ui/toolkit/hyper_link.h"
#include "ui/toolkit/web_address.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <algorithm>

namespace qv71t::ui {
namespace {

// The colours of the skinned windows, so that the box does not stand out in
// the desktop's own (often light) style.
const char kAboutStyle[] = R"(
QDialog#aboutBox { background: #161a21; }
QLabel { color: #e6e9ef; background: transparent; }
QLabel#ABOUT_COPYRIGHT { color: #9aa3b2; }
QPushButton { background: #262b35; color: #e6e9ef; border: 1px solid #3a4150; border-radius: 6px;
              padding: 5px 18px; min-width: 64px; }
QPushButton:hover, QPushButton:focus { border-color: #ff8c1a; }
QPushButton:pressed { background: #1c2029; }
)";

} // namespace

CAboutDlg::CAboutDlg(const settings::TextTable& texts, UrlOpener& urls, UserPrompt& prompt,
                     const QString& link, std::function<void()> help, QWidget* parent)
    : QDialog(parent), texts_(texts), help_(std::move(help)) {
    setObjectName(QStringLiteral("aboutBox"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QString::fromLatin1(kAboutStyle));

    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("ABOUT_ICON"));
    // The program's icon: the main window's, else the application's.
    QIcon appIcon = parent != nullptr ? parent->window()->windowIcon() : QIcon();
    if (appIcon.isNull()) {
        appIcon = QApplication::windowIcon();
    }
    if (appIcon.isNull()) {
        appIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    }
    icon_->setPixmap(appIcon.pixmap(48, 48));
    icon_->setAlignment(Qt::AlignTop);
    about_ = new QLabel(this);
    about_->setObjectName(QStringLiteral("ABOUT_TEXT"));
    about_->setWordWrap(true);
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("ABOUT_VERSION"));
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse); // for bug reports
    copyright_ = new QLabel(this);
    copyright_->setObjectName(QStringLiteral("ABOUT_COPYRIGHT"));
    copyright_->setWordWrap(true);
    link_ = new CHyperLink(this);
    link_->setObjectName(QStringLiteral("ABOUT_LINK"));
    link_->setURL(link);
    link_->setColours(QColor(0x4D, 0xA3, 0xFF), QColor(0x9A, 0x7D, 0xFF), QColor(0xFF, 0x8C, 0x1A));
    link_->setText(link);
    // Only web addresses reach the desktop's handler.
    link_->setUrlOpener([&urls](const QUrl& url) {
        const std::optional<QUrl> accepted = acceptedWebAddress(url.toString());
        LinkOpenResult result;
        result.opened = accepted && urls.open(*accepted);
        result.errorCode = result.opened ? 0 : 31;
        return result;
    });
    link_->setUserPrompt(&prompt);
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("ABOUT_OK"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // The box opens on OK; Tab then reaches the link.
    setTabOrder(ok_, link_);
    ok_->setFocus(Qt::OtherFocusReason);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setHorizontalSpacing(16);
    layout->addWidget(icon_, 0, 0, 4, 1);
    layout->addWidget(about_, 0, 1);
    layout->addWidget(version_, 1, 1);
    layout->addWidget(copyright_, 2, 1);
    layout->addWidget(link_, 3, 1);
    layout->addWidget(ok_, 0, 2, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(460);

    applyLanguage(texts_.languageIndex());
}

void CAboutDlg::applyLanguage(int index) {
    const int language = index == 1 ? 1 : 0; // any other index is English
    setWindowTitle(texts_.text(u"LANG_ABOUT_TITLE", language));
    setAccessibleName(windowTitle());
    about_->setText(texts_.text(u"GUANYU_JIESHAO", language));
    // The program's version, as the application states it (set at start).
    const QString version = QCoreApplication::applicationVersion();
    version_->setText(version.isEmpty() ? QString()
                                        : settings::formatText(
                                              texts_.text(u"ABOUT_VERSION", language), {version}));
    version_->setVisible(!version.isEmpty());
    copyright_->setText(texts_.text(u"GUANYU_BANQUAN", language));
    ok_->setText(texts_.text(u"LANG_ABOUT_OK", language));
    fitToCaptions();
}

void CAboutDlg::fitToCaptions() {
    // Wide enough for the link and the button, and tall enough for the
    // wrapped lines at that width: adjustSize() alone leaves wrapped text cut
    // once the desktop's text is large.
    QLayout* grid = layout();
    if (grid == nullptr)
        return; // still being built
    grid->invalidate();
    grid->activate();
    const int width = std::max({minimumWidth(), grid->minimumSize().width(), sizeHint().width()});
    const int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width)
                                                 : grid->totalSizeHint().height();
    resize(width, std::max(height, grid->totalMinimumSize().height()));
}

void CAboutDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The desktop's text size changed: lay the captions out again.
    if (event->type() == QEvent::FontChange)
        fitToCaptions();
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && help_) {
        help_();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv71t::ui
