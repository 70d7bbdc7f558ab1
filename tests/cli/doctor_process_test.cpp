// `qv71tctl doctor` as a process against stand-in device trees
// (QV71T_DEVICE_TREE): the session kind and the rule files come from the tree,
// and the text and `--json` say the same.
#include "tests/cli/process_harness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace qv71t::cli::test {
namespace {

// Creates the parent folders first, so a case can name a deep path directly. Empty text still
// creates the file, which is enough where only its presence counts. A failed ASSERT leaves this
// function but not the test that called it.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The same text is installed under two names in the cases below, so only the file name decides
// whether the rule works.
const QByteArray kUaccessRule =
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"0c45\", ATTRS{idProduct}==\"7903\", "
    "TAG+=\"uaccess\"\n"
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"320f\", ATTRS{idProduct}==\"505b\", "
    "TAG+=\"uaccess\"\n";

// Each case builds a device tree, runs the program once for text and once for JSON, and checks
// that the two agree on session, explanation and commands.
TEST(DoctorProcess, TheTreesSessionAndRuleFilesDecideTheAdviceInTextAndJson) {
    struct Case {
        const char* name;
        std::function<void(const QString& tree)> setUp;
        QStringList variables; // NAME=value
        QString kind;
        QStringList textParts;
        // Tells whether the advice should create a group. That is expected for the remote login,
        // the service and the container, and not for the two local seat cases, where the uaccess
        // rule can grant access.
        bool groupAdvice;
    };
    // Both local cases start from this active session on seat0 and differ only in the rule file
    // they add.
    const auto seatSession = [](const QString& tree) {
        write(tree + "/run/systemd/seats/seat0", "");
        write(tree + "/run/systemd/sessions/2", "ACTIVE=1\nREMOTE=0\nTYPE=x11\nSEAT=seat0\n");
    };
    const Case cases[] = {
        {"at the seat, rule in time",
         [&](const QString& tree) {
             seatSession(tree);
             write(tree + "/rules.d/70-qv71t-keyboard.rules", kUaccessRule);
         },
         {"XDG_SESSION_ID=2"},
         "local-seat",
         {"Session: local session 2 at seat0, x11", "Access rule: installed"},
         false},
        {"at the seat, rule too late",
         [&](const QString& tree) {
             // Rule files are applied in name order, and 99 comes after 73-seat-late.rules, which
             // acts on the uaccess tag. The tag is then set too late, so the expected advice names
             // a file starting with 70.
             seatSession(tree);
             write(tree + "/rules.d/99-qv71t.rules", kUaccessRule);
         },
         {"XDG_SESSION_ID=2"},
         "local-seat",
         {"99-qv71t.rules sorts after 73-seat-late.rules", "70-qv71t.rules"},
         false},
        {"over ssh",
         [](const QString& tree) {
             // The seat exists here too, so the remote verdict has to come from the session and
             // not from a machine without a seat.
             write(tree + "/run/systemd/seats/seat0", "");
             write(tree + "/run/systemd/sessions/8", "ACTIVE=1\nREMOTE=1\nREMOTE_HOST=h.example\n");
         },
         {"XDG_SESSION_ID=8", "SSH_CONNECTION=192.0.2.7 5 192.0.2.1 22"},
         "remote",
         {"Session: remote login 8 from h.example"},
         true},
        {"a service",
         [](const QString& tree) { write(tree + "/run/systemd/seats/seat0", ""); },
         {},
         "no-session",
         {"SupplementaryGroups=qv71t"},
         true},
        {"a container",
         [](const QString& tree) { write(tree + "/run/.containerenv", ""); },
         {},
         "container",
         {"Run these on the host"},
         true},
    };
    for (const Case& c : cases) {
        // A new tree for each case, removed at the end of the pass, keeps one case's sessions and
        // rules out of the next.
        QTemporaryDir tree;
        ASSERT_TRUE(tree.isValid());
        write(tree.filePath("nodes"), ""); // no keyboard plugged in
        c.setUp(tree.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test may itself be running over ssh or in a container, and those variables would
        // change the verdict. They are removed before the case's own are added; the other way
        // round the case would lose its own.
        for (const char* name : {"XDG_SESSION_ID", "SSH_CONNECTION", "SSH_TTY", "container"}) {
            environment.remove(QString::fromLatin1(name));
        }
        for (const QString& variable : c.variables) {
            // The name is the part before the first equals sign and the value is everything after
            // it, so "XDG_SESSION_ID=2" gives the value "2" and a value may itself contain an
            // equals sign.
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        }
        environment.insert("QV71T_DEVICE_TREE", tree.path());
        const ProcessResult text = runProgram(programPath("qv71tctl"), {"doctor"}, environment);
        const ProcessResult json =
            runProgram(programPath("qv71tctl"), {"doctor", "--json"}, environment);
        EXPECT_EQ(text.exitCode, 1) << c.name << text.err; // no keyboard
        EXPECT_EQ(json.exitCode, 1) << c.name << json.err;
        for (const QString& part : c.textParts) {
            EXPECT_NE(text.out.find(part.toStdString()), std::string::npos)
                << c.name << ": missing " << part.toStdString() << "\n"
                << text.out;
        }
        // Comparing the two truth values checks both ways: the command must be there when expected
        // and must not appear otherwise.
        EXPECT_EQ(text.out.find("sudo groupadd") != std::string::npos, c.groupAdvice)
            << c.name << "\n"
            << text.out;
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
        EXPECT_EQ(object["session"].toObject()["kind"].toString(), c.kind) << c.name;
        // The JSON explanation must equal the whole text output, down to the final line break,
        // although it comes from a separate process.
        EXPECT_EQ(object["explanation"].toString().toStdString(), text.out) << c.name;
        bool listsGroup = false;
        for (const auto& command : object["commands"].toArray()) {
            // The command list is checked apart from the explanation, since a program reading the
            // JSON may use the list alone.
            listsGroup = listsGroup || command.toString().startsWith("sudo groupadd");
        }
        EXPECT_EQ(listsGroup, c.groupAdvice) << c.name;
    }
}

} // namespace
} // namespace qv71t::cli::test
