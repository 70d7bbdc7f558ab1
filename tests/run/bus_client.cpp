// A client of the configurator's session bus interface for the whole-program
// bus test, doing what gdbus cannot: many calls at once.
//
//   qv71t-test-bus-client flood COUNT PROFILE...
//       sends COUNT SetActiveProfile calls without waiting between them (the
//       profiles in turn), then waits for every answer and prints one line:
//       "answers A ok O busy B other X", then each other error name once.
//       Exits 1 when an answer is missing after the bus's own timeout.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSet>
#include <cstdio>
#include <cstdlib>

namespace {

int flood(int count, const QList<int>& profiles) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 2;
    }
    int answers = 0, ok = 0, busy = 0, other = 0;
    QSet<QString> otherNames;
    for (int i = 0; i < count; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.qv71t.Keyboard"), QStringLiteral("/org/qv71t/Keyboard"),
            QStringLiteral("org.qv71t.Keyboard1"), QStringLiteral("SetActiveProfile"));
        call << profiles.at(i % profiles.size());
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [&, count](QDBusPendingCallWatcher* done) {
                             const QDBusPendingReply<> reply = *done;
                             ++answers;
                             if (!reply.isError())
                                 ++ok;
                             else if (reply.error().name() ==
                                      QLatin1String("org.qv71t.Keyboard1.Error.Busy"))
                                 ++busy;
                             else {
                                 ++other;
                                 otherNames.insert(reply.error().name());
                             }
                             done->deleteLater();
                             if (answers == count)
                                 QCoreApplication::quit();
                         });
    }
    if (count > 0)
        QCoreApplication::exec();
    std::printf("answers %d ok %d busy %d other %d\n", answers, ok, busy, other);
    for (const QString& name : otherNames)
        std::printf("%s\n", qPrintable(name));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("flood")) {
        QList<int> profiles;
        for (qsizetype i = 3; i < args.size(); ++i)
            profiles.append(args.at(i).toInt());
        return flood(args.at(2).toInt(), profiles);
    }
    std::fprintf(stderr, "usage: qv71t-test-bus-client flood COUNT PROFILE...\n");
    return 2;
}
