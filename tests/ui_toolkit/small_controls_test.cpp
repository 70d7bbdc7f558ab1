#include "common/user_prompt.h"
#include "tests/support/recording_prompt.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/hyper_link.h"
#include "ui/toolkit/skin_color_btn.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace qv71t::ui {
namespace {

using test_support::RecordingPrompt;

TEST(HyperLink, FailureShowsTheReasonForTheCode) {
    CHyperLink link;
    RecordingPrompt prompt;
    link.setUserPrompt(&prompt);
    link.setURL(QStringLiteral("https://example.invalid/"));
    link.setUrlOpener([](const QUrl&) { return LinkOpenResult{false, 31}; });
    EXPECT_FALSE(link.followLink());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, "Unable to open hyperlink:\n\nThere is no application "
                                       "associated\nwith the given filename extension.");
    EXPECT_FALSE(link.isVisited());
}

TEST(HyperLink, SuccessMarksTheLinkVisitedAndOpensOnlyTheAddress) {
    CHyperLink link;
    RecordingPrompt prompt;
    link.setUserPrompt(&prompt);
    link.setURL(QStringLiteral("https://example.org/page?a=1"));
    std::vector<QUrl> opened;
    link.setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return LinkOpenResult{true, 0};
    });
    EXPECT_TRUE(link.followLink());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/page?a=1")));
    EXPECT_TRUE(link.isVisited());
    EXPECT_EQ(link.currentColour(), colourFromRef(0x8B1A55));
    EXPECT_TRUE(prompt.messages.empty());
}

// Stands in for the desktop's handler of the schemes it is given.
class DesktopHandler : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST(HyperLink, ByDefaultOnlyWebAddressesReachTheDesktop) {
    DesktopHandler desktop;
    const QString schemes[] = {QStringLiteral("http"), QStringLiteral("https"),
                               QStringLiteral("file"), QStringLiteral("smb"),
                               QStringLiteral("ftp"),  QStringLiteral("mailto")};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    struct Case {
        QString url;
        bool opened;
    };
    const Case cases[] = {
        {QStringLiteral("https://example.org/page?a=1"), true},
        {QStringLiteral("http://example.org/"), true},
        {QUrl::fromLocalFile(QCoreApplication::applicationFilePath()).toString(), false},
        {QStringLiteral("smb://server/share/run.exe"), false},
        {QStringLiteral("ftp://example.org/file"), false},
        {QStringLiteral("mailto:someone@example.org"), false},
        {QStringLiteral("https://user:secret@example.org/"), false},
    };
    for (const Case& c : cases) {
        CHyperLink link;
        RecordingPrompt prompt;
        link.setUserPrompt(&prompt);
        link.setURL(c.url);
        desktop.opened.clear();
        EXPECT_EQ(link.followLink(), c.opened) << c.url.toStdString();
        EXPECT_EQ(desktop.opened.size(), c.opened ? 1u : 0u) << c.url.toStdString();
        EXPECT_EQ(prompt.messages.size(), c.opened ? 0u : 1u) << c.url.toStdString();
    }
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(HyperLink, ReasonTexts) {
    EXPECT_EQ(hyperlinkErrorReason(2), QStringLiteral("The specified file was not found."));
    EXPECT_EQ(hyperlinkErrorReason(26), QStringLiteral("A sharing violation occurred. "));
    EXPECT_EQ(hyperlinkErrorReason(77), QStringLiteral("Unknown Error (77) occurred."));
    EXPECT_EQ(
        openUrlWithDesktop(QUrl::fromLocalFile(QStringLiteral("/nonexistent/qv71t/index.html")))
            .errorCode,
        2);
    EXPECT_EQ(openUrlWithDesktop(QUrl()).errorCode, 2);
}

TEST(SkinColorBtn, EnterAndSpaceOpenThePaletteOfTheFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        CSkinColorBtn button;
        button.resize(50, 22);
        EXPECT_EQ(button.popup(), nullptr);
        QTest::keyClick(&button, key);
        ASSERT_NE(button.popup(), nullptr) << key;
        EXPECT_TRUE(button.popup()->isVisible()) << key;
        button.popup()->close();
    }
}

TEST(SkinColorBtn, PaletteHasTenColumnsAndPicksAColour) {
    CSkinColorBtn button;
    button.resize(50, 22);
    button.setColumns(10);
    button.enableOtherButton(QStringLiteral("Other..."));
    QSignalSpy chosen(&button, &CSkinColorBtn::colourChosen);
    ColourPalettePopup* popup = button.showPalette();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->columns(), 10);
    EXPECT_TRUE(popup->hasOther());
    auto* grid = qobject_cast<QGridLayout*>(popup->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 10);

    const QColor third = popup->colourAt(3);
    popup->findChild<QToolButton*>(QStringLiteral("colourCell3"))->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<QColor>(), third);
    EXPECT_EQ(button.colour(), third);
}

TEST(SkinColorBtn, OtherOpensTheColourDialogAndCancelKeepsTheColour) {
    CSkinColorBtn button;
    button.enableOtherButton(QStringLiteral("Other..."));
    button.setColour(QColor(1, 2, 3));
    std::optional<QColor> answer = QColor(200, 100, 50);
    std::vector<QColor> asked;
    button.setColourDialog([&](const QColor& initial, QWidget*) {
        asked.push_back(initial);
        return answer;
    });
    button.showPalette()->findChild<QPushButton*>(QStringLiteral("otherColour"))->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QColor(1, 2, 3)); // the dialog starts from the button's colour
    EXPECT_EQ(button.colour(), QColor(200, 100, 50));

    answer.reset();
    button.showPalette()->pickOther();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(button.colour(), QColor(200, 100, 50));
}

TEST(SkinColorBtn, AutomaticColourUntilOneIsChosen) {
    CSkinColorBtn button;
    button.setAutomaticColour(QColor(0, 255, 0));
    EXPECT_FALSE(button.hasChosenColour());
    EXPECT_EQ(button.colour(), QColor(0, 255, 0));
}

TEST(ColorStatic, DrawsTextInItsColourOverWhatIsBehind) {
    QWidget parent;
    parent.resize(120, 40);
    parent.setStyleSheet(QStringLiteral("background: rgb(0, 0, 90)"));
    auto* label = new ColorStatic(&parent);
    label->setGeometry(0, 0, 120, 40);
    label->setText(QStringLiteral("MMMM"));
    label->setFontHeight(24);
    label->setTextColour(QColor(255, 200, 0));
    const QImage shot = parent.grab().toImage();
    int text = 0, behind = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            text += shot.pixel(x, y) == qRgb(255, 200, 0);
            behind += shot.pixel(x, y) == qRgb(0, 0, 90);
        }
    EXPECT_GT(text, 20);
    EXPECT_GT(behind, 1000);
}

} // namespace
} // namespace qv71t::ui

#include "small_controls_test.moc"
