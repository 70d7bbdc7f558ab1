// A stand-in for a desktop panel's StatusNotifierWatcher, for the whole-program
// tray test on a private session bus:
//
//   qv71t-test-sni-watcher watch
//       owns org.kde.StatusNotifierWatcher, says "ready", then a line
//       "registered <bus name> <object path>" for each item that registers.
//   qv71t-test-sni-watcher click <bus name> <object path> <label>
//       finds the menu item of that label in the item's exported menu
//       (com.canonical.dbusmenu) and sends it a click, as a panel does.
//       Prints the labels it saw; exits 1 when the label is not among them.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringList>
#include <cstdio>

namespace {

class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; } // this helper is the host too
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message) {
        // An item names its bus name, or only its object path on the caller's name.
        const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
        const QString service = isPath ? message.service() : serviceOrPath;
        const QString path = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
        items_ << service + path;
        std::printf("registered %s %s\n", qPrintable(service), qPrintable(path));
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(service + path);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

// One node of com.canonical.dbusmenu's layout: (ia{sv}av).
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

MenuNode readNode(const QDBusArgument& argument) {
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children << readNode(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

void collectLabels(const MenuNode& node, QList<QPair<int, QString>>& labels) {
    if (node.properties.contains(QStringLiteral("label"))) {
        labels << qMakePair(node.id, node.properties.value(QStringLiteral("label")).toString());
    }
    for (const MenuNode& child : node.children) {
        collectLabels(child, labels);
    }
}

int click(const QString& service, const QString& itemPath, const QString& label) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface item(service, itemPath, QStringLiteral("org.kde.StatusNotifierItem"), bus);
    const QVariant menuPath = item.property("Menu");
    if (!menuPath.isValid()) {
        std::fprintf(stderr, "the item has no Menu: %s\n", qPrintable(item.lastError().message()));
        return 1;
    }
    const QString path = menuPath.value<QDBusObjectPath>().path();
    const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, menuInterface, QStringLiteral("AboutToShow"));
    call << 0;
    bus.call(call); // a panel announces the menu before it asks for its layout
    call =
        QDBusMessage::createMethodCall(service, path, menuInterface, QStringLiteral("GetLayout"));
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        std::fprintf(stderr, "GetLayout failed: %s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    const MenuNode root = readNode(reply.arguments().at(1).value<QDBusArgument>());
    QList<QPair<int, QString>> labels;
    collectLabels(root, labels);
    int target = -1;
    for (const auto& [id, text] : labels) {
        std::printf("item %d %s\n", id, qPrintable(text));
        if (text == label) {
            target = id;
        }
    }
    std::fflush(stdout);
    if (target < 0) {
        std::fprintf(stderr, "no menu item \"%s\"\n", qPrintable(label));
        return 1;
    }
    call = QDBusMessage::createMethodCall(service, path, menuInterface, QStringLiteral("Event"));
    call << target << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0U;
    const QDBusMessage clicked = bus.call(call);
    if (clicked.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "Event failed: %s\n", qPrintable(clicked.errorMessage()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    if (args.size() == 4 && args[0] == QLatin1String("click")) {
        return click(args[1], args[2], args[3]);
    }
    if (args != QStringList{QStringLiteral("watch")}) {
        std::fprintf(stderr, "usage: watch | click <bus name> <object path> <label>\n");
        return 2;
    }
    Watcher watcher;
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "cannot own org.kde.StatusNotifierWatcher: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "sni_watcher.moc"
