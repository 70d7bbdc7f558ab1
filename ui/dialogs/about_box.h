// The about box: icon, a line about the program, the copyright line, the web
// link and OK. Modeless; the main window keeps at most one.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace qv71t {
class UserPrompt;
}
namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class CHyperLink;
class UrlOpener;

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    // `link` is the web address shown and opened (only http and https
    // addresses are opened); `help` runs the help action for F1; `prompt`
    // shows the warning when the address cannot be opened.
    CAboutDlg(const settings::TextTable& texts, UrlOpener& urls, UserPrompt& prompt,
              const QString& link, std::function<void()> help, QWidget* parent = nullptr);

    void applyLanguage(int index);
    CHyperLink& link() { return *link_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToCaptions();

    const settings::TextTable& texts_;
    std::function<void()> help_;
    QLabel* icon_;
    QLabel* about_;
    QLabel* version_ = nullptr;
    QLabel* copyright_;
    CHyperLink* link_;
    QPushButton* ok_;
};

} // namespace qv71t::ui
