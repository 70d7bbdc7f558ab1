// The qv71t-sim program as a separate process, driven through its control channel.
#include "platform/vhid/vhid_wire.h"
#include "raw_vhid_client.h"
#include "sim/sim_options.h"
#include "sim_test_util.h"
#include "support/wait_until.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ. It is handed to posix_spawn so the child gets
// the environment of the test.
extern char** environ;

namespace qv71t::sim {
namespace {

using testing::commandFrame;
using testing::RawVhidClient;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Report is turned into a vector, the type that RawVhidClient sends.
Bytes bytesOf(const Report& r) {
    return {r.begin(), r.end()};
}

// A child process with pipes on its standard input and output.
class SimProcess {
public:
    // Starts the program with args. All pipe ends are close-on-exec, so the child keeps only the
    // two copies made by adddup2, which clears that flag. If a pipe or the spawn fails, pid_ stays
    // -1 and started() is false.
    explicit SimProcess(const std::vector<std::string>& args) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> all{QV71T_SIM_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        // argv points into the strings of all, so all must not change from here until the spawn.
        // The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and may leave pid_ undefined on failure, hence the
        // reset to -1.
        if (posix_spawn(&pid_, QV71T_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The parent keeps the write end of the input and the read end of the output. It has
        // closed its copies of the other two, so a read reports end of file once the child is
        // gone.
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~SimProcess() {
        // A child that was already waited for must not be signalled, because its process id may
        // belong to another process by then. Otherwise it is killed and waited for, so a failed
        // test leaves no process behind.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (toChild_ >= 0)
            ::close(toChild_);
        if (fromChild_ >= 0)
            ::close(fromChild_);
    }

    bool started() const { return pid_ > 0; }

    // Returns the next line without its newline. Bytes after it stay in buffer_: from "ok 9\nnote
    // 030304\n" this call gives "ok 9" and the next one "note 030304" without reading again. The
    // timeout applies to each wait for data, not to the whole line. Timeout, end of file and read
    // errors all give nullopt.
    std::optional<std::string> readLine(int timeoutMs = 5000) {
        while (true) {
            const std::size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            pollfd p{fromChild_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return std::nullopt;
            char chunk[65536];
            const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Sends one command and returns its first reply line.
    std::string command(const std::string& line) {
        // The newline ends the command for the program.
        const std::string text = line + "\n";
        if (::write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return "<write failed>";
        // Only the first line is taken. A command with a longer answer, such as traffic, leaves
        // the rest for readLine, and the caller must read it before the next command.
        return readLine().value_or("<no reply>");
    }

    // Sends a signal and waits for the exit code (-1 when it did not end normally).
    int terminate(int signal = SIGTERM) {
        ::kill(pid_, signal);
        return waitExit();
    }
    // Blocks without a time limit until the child ends, so the child must already be on its way
    // out. Call it once: the process is gone after that, and a second waitpid fails and gives -1.
    int waitExit() {
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_)
            return -1;
        exited_ = true;
        // A child killed by the signal itself gives -1. An exit code of 0 after terminate
        // therefore shows that the program caught the signal and shut down in order.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
};

class SimProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart, and remove_all
        // clears what an earlier process with the same id left behind. The path must stay short,
        // since RawVhidClient does not connect when it does not fit sun_path.
        folder = fs::temp_directory_path() / ("qvp-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // The test body has ended by now and its SimProcess is destroyed, so no running program still
    // uses the folder.
    void TearDown() override { fs::remove_all(folder); }

    // Returns after the program has printed its ready line, so a test can look for the sockets at
    // once. A failed start is recorded, but the object is still returned.
    std::unique_ptr<SimProcess> startSim(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--dir", folder.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto process = std::make_unique<SimProcess>(args);
        EXPECT_TRUE(process->started());
        const auto ready = process->readLine();
        EXPECT_EQ(ready.value_or("<nothing>"), "ready " + folder.string());
        return process;
    }
    fs::path commandSocket() const { return folder / "qv71t-command.sock"; }
    fs::path notificationSocket() const { return folder / "qv71t-notification.sock"; }

    fs::path folder;
};

TEST_F(SimProgramTest, ServesTheConfiguredKeyboard) {
    auto sim = startSim(
        {"--model", "128", "--macro-units", "3", "--active-profile", "1", "--modes", "1,2,3,12"});
    RawVhidClient client(commandSocket());
    ASSERT_TRUE(client.connected());
    const auto hello = platform::vhid::parseHelloLine(client.readHello().value_or(""));
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->vendorId, 0x320F);
    EXPECT_EQ(hello->productId, 0x505B);

    // Asks for 44 bytes from offset 0 with command 0x03.
    ASSERT_TRUE(client.sendReport(bytesOf(commandFrame(0x03, 44, 0))));
    const auto reply = client.readReport();
    ASSERT_TRUE(reply.has_value());
    // The reply has 8 bytes of header, so the 44 data bytes are 8 to 51.
    const Bytes block(reply->begin() + 8, reply->begin() + 52);
    // Byte 10 is the active profile, byte 11 the number of macro units, and the modes follow from
    // byte 12. The 0 after the fourth mode shows that the unused places are empty.
    EXPECT_EQ(block[10], 1);
    EXPECT_EQ(block[11], 3);
    EXPECT_EQ(Bytes(block.begin() + 12, block.begin() + 17), (Bytes{1, 2, 3, 12, 0}));
    // The control channel must show the same bytes that the host read over the socket.
    EXPECT_EQ(sim->command("dump deviceinfo"), "ok " + platform::vhid::toHex(block));
    EXPECT_EQ(sim->command("status"), "ok plugged=1 update=0 profile=1 connections=1");
    EXPECT_EQ(sim->terminate(), 0);
}

TEST_F(SimProgramTest, UnplugAndReplugThroughTheControlChannel) {
    auto sim = startSim();
    RawVhidClient client(commandSocket());
    // Reading the hello line makes sure that the program has accepted this client before the
    // unplug.
    ASSERT_TRUE(client.readHello());
    EXPECT_EQ(sim->command("unplug"), "ok");
    EXPECT_FALSE(fs::exists(commandSocket()));
    EXPECT_FALSE(fs::exists(notificationSocket()));
    // Unplugging must close a connection that is already open, besides removing the socket files.
    EXPECT_TRUE(client.waitClosed());

    EXPECT_EQ(sim->command("replug"), "ok");
    EXPECT_TRUE(fs::exists(commandSocket()));
    // The old client stays closed, so a replug needs a new connection. readReport reads the hello
    // line itself when the test has not done so.
    RawVhidClient again(commandSocket());
    ASSERT_TRUE(again.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    EXPECT_TRUE(again.readReport().has_value());
}

TEST_F(SimProgramTest, NotificationsFaultsAndTraffic) {
    auto sim = startSim();
    RawVhidClient notes(notificationSocket());
    RawVhidClient client(commandSocket());
    // Both connections must be accepted before the notification is sent, or it could go out before
    // notes is attached.
    ASSERT_TRUE(notes.readHello() && client.readHello());
    EXPECT_EQ(sim->command("notify 0x0403"), "ok");
    // The value 0x0403 follows the leading 0x03 with its low byte first, as 03 04.
    EXPECT_EQ(notes.readReport().value_or(Bytes{}), (Bytes{0x03, 0x03, 0x04}));

    // The arguments are command, count and status: the third frame with command 8 is answered with
    // 0xFE. Frames one, two and four still get 1, so the fault strikes once.
    EXPECT_EQ(sim->command("fail 8 3 0xFE"), "ok");
    const Bytes chunk(56, 0x22);
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        // The offsets are 0, 56, 112 and 168, each chunk following the one before.
        ASSERT_TRUE(client.sendReport(
            bytesOf(commandFrame(0x08, 56, static_cast<std::uint16_t>(i * 56), chunk))));
        const auto reply = client.readReport();
        ASSERT_TRUE(reply.has_value());
        // Byte 7 of a reply holds the status.
        statuses.push_back((*reply)[7]);
    }
    EXPECT_EQ(statuses, (std::vector<int>{1, 1, 0xFE, 1}));

    const std::string header = sim->command("traffic");
    ASSERT_EQ(header, "ok 9"); // one notification, four frames in and four out
    // The nine lines have to be read here, or the next command would take one of them for its
    // reply.
    std::vector<std::string> lines;
    for (int i = 0; i < 9; ++i)
        lines.push_back(sim->readLine().value_or(""));
    EXPECT_EQ(lines[0], "note 030304");
    EXPECT_EQ(lines[1].substr(0, 5), "in 04") << lines[1];
    EXPECT_EQ(lines[6].substr(0, 4), "out ");
    // The bytes are command 08, length 0x38 (56), offset 0x0070 (112) with its low byte first, and
    // status fe.
    EXPECT_NE(lines[6].find("08387000fe"), std::string::npos) << lines[6];

    // A silent keyboard takes a frame in and answers nothing: once the frame
    // shows in the traffic, the next report is the reply to a later frame.
    const auto trafficLines = [&] {
        // Reads the count and then takes that many lines out of the buffer, so the next command
        // finds its own reply. An answer without "ok " gives -1 and reads nothing more.
        const std::string answer = sim->command("traffic");
        const int count = answer.rfind("ok ", 0) == 0 ? std::stoi(answer.substr(3)) : -1;
        for (int i = 0; i < count; ++i)
            sim->readLine();
        return count;
    };
    EXPECT_EQ(sim->command("silent on"), "ok");
    const int before = trafficLines();
    ASSERT_TRUE(client.sendReport(bytesOf(commandFrame(0x01, 0, 0))));
    // One more line is the incoming frame alone. An answered frame would add an out line as well.
    ASSERT_TRUE(test_support::waitUntil([&] { return trafficLines() == before + 1; }));
    EXPECT_EQ(sim->command("silent off"), "ok");
    ASSERT_TRUE(client.sendReport(bytesOf(commandFrame(0x03, 44, 0))));
    // Byte 3 repeats the command. Reading 0x03 here and not 0x01 shows that the silent frame got
    // no late answer. With no reply at all, the four zero bytes keep the index valid.
    EXPECT_EQ(client.readReport().value_or(Bytes(4))[3], 0x03);
    EXPECT_EQ(sim->command("clear"), "ok");
    // Offset 10 of the device information is the active profile, so the status below reports
    // profile=2. Its connection count covers both clients, one on each socket.
    EXPECT_EQ(sim->command("write deviceinfo 10 02"), "ok");
    EXPECT_EQ(sim->command("status"), "ok plugged=1 update=0 profile=2 connections=2");
    EXPECT_EQ(sim->command("dump nothing").substr(0, 5), "error");
    // A fault needs a count of at least 1, so 0 is refused.
    EXPECT_EQ(sim->command("fail 8 0 0xFE").substr(0, 5), "error");
    EXPECT_EQ(sim->command("quit"), "ok");
    EXPECT_EQ(sim->waitExit(), 0);
    EXPECT_FALSE(fs::exists(commandSocket())) << "quit removes the sockets";
}

TEST_F(SimProgramTest, StartsUnpluggedWithFaultOptionsAndLogsTraffic) {
    const fs::path log = folder / "traffic.log";
    // The fault option takes the same three values as the fail command, joined by colons: the
    // first frame with command 3 gets status 0xFF.
    auto sim = startSim({"--unplugged", "--fail", "3:1:0xFF", "--log", log.string()});
    // The program reports ready although it is unplugged, and the sockets appear only with the
    // replug.
    EXPECT_FALSE(fs::exists(commandSocket()));
    EXPECT_EQ(sim->command("replug"), "ok");
    RawVhidClient client(commandSocket());
    ASSERT_TRUE(client.sendReport(bytesOf(commandFrame(0x03, 44, 0))));
    const auto reply = client.readReport();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)[7], 0xFF);
    // The program is ended before the log is read, so the file is complete by then.
    EXPECT_EQ(sim->terminate(SIGINT), 0);
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    // The blank in front of "in" shows that a log line has something before the direction, unlike
    // the lines of the traffic command.
    EXPECT_NE(text.str().find(" in 04"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" out 04"), std::string::npos) << text.str();
    EXPECT_FALSE(fs::exists(commandSocket())) << "SIGINT removes the sockets";
}

TEST_F(SimProgramTest, ControlSocketAcceptsTheSameCommands) {
    const fs::path control = folder / "control";
    auto sim = startSim({"--control", control.string()});
    RawVhidClient raw(control); // plain stream socket; speak lines over it
    ASSERT_TRUE(raw.connected());
    // The control socket is not an interface: it sends no hello line, so talk to it directly.
    const std::string line = "status\n";
    ASSERT_TRUE(raw.sendRaw(Bytes(line.begin(), line.end())));
    // The hello reader stops at the first newline and keeps it, which is why the expected answer
    // ends in one.
    const auto answer = raw.readHello(); // reads up to the first '\n'
    ASSERT_TRUE(answer.has_value());
    // The control connection itself is not counted, so connections is 0.
    EXPECT_EQ(*answer, "ok plugged=1 update=0 profile=0 connections=0\n");
    EXPECT_EQ(sim->terminate(), 0);
    EXPECT_FALSE(fs::exists(control));
}

TEST_F(SimProgramTest, BadOptionsExitWithAMessage) {
    // Refused options end the program before it serves anything, so the test waits for the exit
    // code and not for a ready line.
    SimProcess bad({"--dir", folder.string(), "--model", "127"});
    EXPECT_EQ(bad.waitExit(), 2);
    SimProcess help({"--help"});
    // The help text comes on standard output, the only output stream the test reads, and counts as
    // success with exit code 0.
    const auto first = help.readLine();
    EXPECT_EQ(first.value_or("").rfind("Usage: qv71t-sim", 0), 0u);
    EXPECT_EQ(help.waitExit(), 0);
}

TEST(SimOptionsTest, ParsesAndRejects) {
    const auto good = parseProgramOptions({"--dir", "/tmp/x", "--model", "128", "--macro-units",
                                           "0x10", "--modes", "1,2,20", "--fail", "any:2:0xFE",
                                           "--delay-frame", "0x03:1:350", "--mute", "8:1:0",
                                           "--vid", "0x320F", "--pid", "0x7903"});
    ASSERT_TRUE(good.options.has_value()) << good.error;
    const ProgramOptions& o = *good.options;
    EXPECT_EQ(o.keyboard.model, SimModel::Keys128);
    // Numbers may be given in hex: "0x10" is 16.
    EXPECT_EQ(o.keyboard.macroUnits, 16);
    EXPECT_EQ(o.keyboard.modes, (std::vector<std::uint8_t>{1, 2, 20}));
    // The fail, delay-frame and mute options all add to one list, in the order given.
    ASSERT_EQ(o.faults.size(), 3u);
    // "any" is stored as -1, a value that no command byte can have.
    EXPECT_EQ(o.faults[0].command, -1);
    EXPECT_EQ(o.faults[0].status, 0xFE);
    // The third part of a delay is in milliseconds.
    EXPECT_EQ(o.faults[1].delay, std::chrono::milliseconds(350));
    // A count of 0 is accepted for a mute, while "8:0:0xFE" below is refused for a fail.
    EXPECT_EQ(o.faults[2].count, 0);
    EXPECT_EQ(o.keyboard.vendorId, 0x320F);
    EXPECT_EQ(o.replies, ReplyDelivery::ToWriter);
    const auto toAll = parseProgramOptions({"--dir", "/tmp/x", "--reply-to-all"});
    ASSERT_TRUE(toAll.options.has_value()) << toAll.error;
    EXPECT_EQ(toAll.options->replies, ReplyDelivery::ToAll);
    EXPECT_NE(programUsage().find("--reply-to-all"), std::string::npos);

    // One bad argument list per rule. 256 and 0x100 are one more than a byte holds, "1,,2" has an
    // empty entry, "8:3" lacks its status, and a name must not contain a slash.
    const std::vector<std::vector<std::string>> bad = {
        {},        // --dir missing
        {"--dir"}, // value missing
        {"--dir", "/x", "--model", "127"},
        {"--dir", "/x", "--macro-units", "256"},
        {"--dir", "/x", "--modes", "1,,2"},
        {"--dir", "/x", "--modes", std::string(33 * 2 - 1, ',').replace(0, 1, "1")},
        {"--dir", "/x", "--fail", "8:3"},
        {"--dir", "/x", "--fail", "8:0:0xFE"},
        {"--dir", "/x", "--fail", "0x100:1:0xFE"},
        {"--dir", "/x", "--reply-delay", "-5"},
        {"--dir", "/x", "--control", "/tmp/c.sock"},
        {"--dir", "/x", "--name", "a/b"},
        {"--dir", "/x", "--bogus"},
    };
    for (const auto& args : bad) {
        // A refusal must leave the options empty and also give an error text, so the user is told
        // what was wrong.
        const ParseResult result = parseProgramOptions(args);
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(result.options.has_value()) << joined;
        EXPECT_FALSE(result.error.empty()) << joined;
    }
}

} // namespace
} // namespace qv71t::sim
