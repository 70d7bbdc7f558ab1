// qv71t-keyboard: the desktop configurator.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV71T RurarIZE Keyboard"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("QV71T RurarIZE Keyboard"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("QV71T RurarIZE Keyboard configurator"), &window));
    window.resize(480, 160);
    window.show();

    // Whole-program tests end the configurator after a while.
    bool ok = false;
    const int exitAfterMs = qEnvironmentVariableIntValue("QV71T_EXIT_AFTER_MS", &ok);
    if (ok && exitAfterMs > 0) {
        QTimer::singleShot(exitAfterMs, &app, &QApplication::quit);
    }
    return QApplication::exec();
}
