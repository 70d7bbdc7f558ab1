// qv71tctl while the configurator runs: profile goes through it (the window
// then shows the switch), with the same output and exit status as when the
// tool opens the keyboard itself; --direct opens the keyboard anyway.
#include "cli/configurator_link.h"
#include "cli/exit_codes.h"
#include "cli/open_keyboard.h"
#include "cli/run.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace qv71t::cli {
namespace {

// The configurator as the tool sees it: what it was asked, what it answers.
struct FakeConfigurator {
    // The profile the fake says is active. An accepted switch overwrites it, and the first test
    // sets it to match the simulated keyboard before comparing readings.
    int active = 1;
    // False makes both link calls answer NotConnected, without changing the other two fields.
    bool connected = true;
    // Accepted switches in call order. A refused one is not recorded.
    std::vector<int> switches;

    class Link final : public ConfiguratorLink {
    public:
        explicit Link(FakeConfigurator& fake) : fake_(fake) {}
        Answer setActiveProfile(int profile) override {
            if (!fake_.connected)
                return {"org.qv71t.Keyboard1.Error.NotConnected", "no keyboard is connected"};
            fake_.switches.push_back(profile);
            fake_.active = profile;
            return {};
        }
        // Failure is told twice: an empty optional and a filled `answer`. On success `answer`
        // stays as the caller passed it.
        std::optional<int> activeProfile(Answer& answer) override {
            if (!fake_.connected) {
                answer = {"org.qv71t.Keyboard1.Error.NotConnected", "no keyboard is connected"};
                return std::nullopt;
            }
            return fake_.active;
        }

    private:
        // Not owned. A new link is made for each request, while the fake lives in the fixture, so
        // what it records outlasts the link.
        FakeConfigurator& fake_;
    };
};

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class ConfiguratorRoute : public ::testing::Test {
protected:
    // The services are lambdas over the fixture, so a test can flip `configuratorRuns` or
    // `connected` between two runs without wiring them again.
    void SetUp() override {
        services.texts = [](std::string_view) { return std::string(); };
        services.openKeyboard = [this](std::string& why) {
            // Counted before the attempt, so an open that fails counts as well.
            ++keyboardOpened;
            // The backend is new for each open but wraps the same simulated keyboard, so a profile
            // set in one run is still there in the next.
            return OpenKeyboard::open(std::make_unique<sim::InProcessBackend>(keyboard),
                                      services.texts, why);
        };
        services.dataFolder = [this] { return std::filesystem::path(dir.path().toStdString()); };
        services.configurator = [this]() -> std::unique_ptr<ConfiguratorLink> {
            // A null link stands for "no configurator runs", and the tool then opens the keyboard
            // itself.
            if (!configuratorRuns)
                return nullptr;
            return std::make_unique<FakeConfigurator::Link>(configurator);
        };
    }
    Result run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        Result result;
        result.status = runCli(args, out, err, services);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    // Asks the simulated keyboard rather than the fake, by hiding the configurator for one run and
    // then putting the flag back. Returns -1 when that run fails. It opens the keyboard, so it
    // also raises `keyboardOpened`.
    int keyboardProfile() {
        const bool runs = configuratorRuns;
        configuratorRuns = false;
        const Result shown = run({"profile"});
        configuratorRuns = runs;
        // The output is a line such as "2\n"; stoi stops at the newline.
        return shown.status == EXIT_OK ? std::stoi(shown.out) : -1;
    }

    QTemporaryDir dir;
    sim::SimKeyboard keyboard;
    FakeConfigurator configurator;
    bool configuratorRuns = true;
    int keyboardOpened = 0;
    CliServices services;
};

TEST_F(ConfiguratorRoute, ProfileGoesThroughTheRunningConfiguratorWithTheSameOutput) {
    struct Case {
        std::vector<std::string> args;
        // The requests the configurator must have received: none for a reading, one for a switch.
        std::vector<int> switches;
    };
    const Case cases[] = {
        {{"profile"}, {}},
        {{"profile", "2"}, {2}},
        {{"--json", "profile", "0"}, {0}},
        {{"profile", "--json"}, {}},
    };
    for (const Case& c : cases) {
        // What the tool prints when it opens the keyboard itself...
        configuratorRuns = false;
        // This run really changes the simulated keyboard: after the case for profile 2 it stands
        // on 2, after the next on 0, which the last reading then finds.
        const Result direct = run(c.args);
        ASSERT_EQ(direct.status, EXIT_OK) << direct.err;
        configuratorRuns = true;
        // ... it prints through the configurator, which alone is asked.
        configurator.active = c.switches.empty() ? keyboardProfile() : 1;
        configurator.switches.clear();
        // Taken after keyboardProfile(), which may have opened the keyboard for its own reading.
        // From here on the count must not move.
        const int opened = keyboardOpened;
        const Result result = run(c.args);
        EXPECT_EQ(result.status, EXIT_OK) << result.err;
        EXPECT_EQ(result.out, direct.out);
        EXPECT_TRUE(result.err.empty()) << result.err;
        EXPECT_EQ(configurator.switches, c.switches);
        EXPECT_EQ(keyboardOpened, opened) << "the tool opened the keyboard beside the configurator";
    }
}

TEST_F(ConfiguratorRoute, DirectOrNoConfiguratorOpensTheKeyboardItself) {
    Result result = run({"--direct", "profile", "2"});
    EXPECT_EQ(result.status, EXIT_OK) << result.err;
    EXPECT_EQ(result.out, "2\n");
    EXPECT_TRUE(configurator.switches.empty());
    // Read back from the simulated keyboard, since the printed "2" alone would not prove that the
    // switch reached it.
    EXPECT_EQ(keyboardProfile(), 2);

    configuratorRuns = false;
    result = run({"profile", "1"});
    EXPECT_EQ(result.status, EXIT_OK) << result.err;
    EXPECT_EQ(keyboardProfile(), 1);
    EXPECT_TRUE(configurator.switches.empty());
}

TEST_F(ConfiguratorRoute, TheConfiguratorsRefusalIsOneErrorLineAndExitOne) {
    configurator.connected = false;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"profile", "2"}, std::vector<std::string>{"profile"}}) {
        const Result result = run(args);
        EXPECT_EQ(result.status, EXIT_FAILURE_DEVICE_OR_FILE);
        EXPECT_TRUE(result.out.empty()) << result.out;
        // rfind with position 0 tests for a prefix: 0 means the line starts with the tool's name.
        EXPECT_EQ(result.err.rfind("qv71tctl: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("no keyboard is connected"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    // A profile that does not exist is the tool's usage error, asked of nobody.
    const Result bad = run({"profile", "3"});
    EXPECT_EQ(bad.status, EXIT_USAGE);
    // The counter is not reset in this test, so 0 covers the three runs: after a refusal by the
    // configurator the tool does not fall back to opening the keyboard.
    EXPECT_EQ(keyboardOpened, 0);
    EXPECT_TRUE(configurator.switches.empty());
}

} // namespace
} // namespace qv71t::cli
