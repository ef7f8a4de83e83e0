// The terminal face as a player over SSH meets it: the real program on a
// pseudo-terminal of 80x24, keys sent, the screen read from what it draws,
// standard output a file of its own.
#include "ExpectedSettings.h"
#include "PtyProcess.h"
#include "AtomicFile.h"
#include "SaveStepHook.h"
#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using terminaltest::PtyProcess;

namespace {

constexpr const char* kScript = "; my worlds\n"
                                "/visual on\n"
                                "/set isize=4\n"
                                "/addworld -Ttiny Alpha bob secret a.example.org 4000\n"
                                "/addworld Beta b.example.org 5000\n"
                                "/addworld Gamma g.example.org 6000\n";

// The lines a Save of kScript tells the client, as the writer makes them
// for the settings kScript holds.
const std::string kAnnounced = printedFor({{wevel::SettingKey::Visual, "on"}, {wevel::SettingKey::ISize, "4"}});

// Keys as xterm sends them, its cursor keys in the application mode
// the face sets.
constexpr const char* kDown = "\033OB";
constexpr const char* kDelete = "\033[3~";
constexpr const char* kEscape = "\033";
constexpr char kCtrlN = 14, kCtrlS = 19, kCtrlZ = 26;

class TerminalFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        fault::writeFile(script(), kScript);
    }
    std::string script() const { return home_ / ".wevelrc"; }
    std::string out() const { return fault::readFile(home_ / "out"); }
    std::string err() const { return fault::readFile(home_ / "err"); }

    std::unique_ptr<PtyProcess> start(std::vector<std::string> args = {}, std::vector<std::pair<std::string, std::string>> env = {})
    {
        PtyProcess::Options options;
        options.home = home_.path();
        options.stdoutFile = home_ / "out";
        options.stderrFile = home_ / "err";
        options.args = std::move(args);
        options.env = std::move(env);
        auto process = std::make_unique<PtyProcess>(WEVELCONF, options);
        // The first world is selected and the keys are listed: the screen is up.
        EXPECT_TRUE(process->waitFor("Alpha")) << process->drawn();
        EXPECT_TRUE(process->waitFor("Cancel")) << process->drawn();
        return process;
    }

    static void expectExit(PtyProcess& process, int code)
    {
        const int status = process.wait();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << process.drawn();
        EXPECT_EQ(WEXITSTATUS(status), code);
    }

    fault::ScratchDir home_;
};

TEST_F(TerminalFace, SaveWithNoEditKeepsTheBytesAndPrintsTheSevenLines)
{
    auto face = start();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), kScript);
    EXPECT_EQ(out(), kAnnounced);
    EXPECT_EQ(err(), "");
    // The terminal is given back: the alternate screen is left.
    EXPECT_NE(face->drawn().rfind("\033[?1049l"), std::string::npos);
}

TEST_F(TerminalFace, EditAWorldsPort)
{
    auto face = start();
    face->send(kDown);
    face->send("\r");
    ASSERT_TRUE(face->waitFor("Edit World")) << face->drawn();
    // From the name, five fields down to the port.
    face->send("\t\t\t\t\t");
    face->send("\177\177\177\177" "5001");
    face->send("\r");
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    ASSERT_TRUE(face->waitFor("5001")) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    std::string expected = kScript;
    expected.replace(expected.find("b.example.org 5000"), 18, "b.example.org 5001");
    EXPECT_EQ(fault::readFile(script()), expected);
    EXPECT_EQ(out(), kAnnounced);
}

TEST_F(TerminalFace, AddAWorld)
{
    auto face = start();
    face->send(std::string(1, kCtrlN));
    ASSERT_TRUE(face->waitFor("Add World")) << face->drawn();
    face->send("Delta");
    face->send("\t\t\t\t" "d.example.org" "\t" "7000" "\r");
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    ASSERT_TRUE(face->waitFor("Delta")) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    const std::string saved = fault::readFile(script());
    EXPECT_EQ(saved.substr(0, std::string(kScript).size()), kScript);
    EXPECT_NE(saved.find("/addworld Delta d.example.org 7000\n"), std::string::npos) << saved;
    EXPECT_EQ(out(), kAnnounced);
}

TEST_F(TerminalFace, DeleteAWorld)
{
    auto face = start();
    face->send(kDown);
    face->send(kDelete);
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    std::string expected = kScript;
    expected.erase(expected.find("/addworld Beta"), std::string("/addworld Beta b.example.org 5000\n").size());
    EXPECT_EQ(fault::readFile(script()), expected);
}

TEST_F(TerminalFace, UndoBringsTheWorldBackAndSaveWritesTheScriptAsItWas)
{
    auto face = start();
    face->send(kDown);
    face->send(kDelete);
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    face->send(std::string(1, kCtrlZ));
    ASSERT_TRUE(face->waitFor("Undone")) << face->drawn();
    ASSERT_TRUE(face->waitFor("Beta")) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), kScript);
    EXPECT_EQ(out(), kAnnounced);
}

TEST_F(TerminalFace, CancelAsksFirstAndThenWritesAndPrintsNothing)
{
    auto face = start();
    face->send(kDelete);
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    face->send(kEscape);
    ASSERT_TRUE(face->waitFor("Unsaved changes")) << face->drawn();
    // Going back keeps the change; the second question is answered Discard.
    face->send("b");
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    face->send(kEscape);
    ASSERT_TRUE(face->waitFor("Unsaved changes")) << face->drawn();
    face->send("d");
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), kScript);
    EXPECT_FALSE(fault::exists(script() + ".bak"));
    EXPECT_EQ(out(), "");
    EXPECT_EQ(err(), "");
}

TEST_F(TerminalFace, AWorldChangedOnBothSidesIsAskedAboutAndMineIsKept)
{
    auto face = start();
    face->send(kDown);
    face->send("\r");
    ASSERT_TRUE(face->waitFor("Edit World")) << face->drawn();
    face->send("\t\t\t\t\t" "\177\177\177\177" "5001" "\r");
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    // Another program changes the same world, and a setting of its own.
    std::string theirs = kScript;
    theirs.replace(theirs.find("b.example.org 5000"), 18, "b.example.org 5002");
    theirs.replace(theirs.find("isize=4"), 7, "isize=5");
    fault::writeFile(script(), theirs);
    face->send(std::string(1, kCtrlS));
    ASSERT_TRUE(face->waitFor("Changed by another program too")) << face->drawn();
    ASSERT_TRUE(face->waitFor("Beta")) << face->drawn();
    face->send("m");
    expectExit(*face, 0);
    std::string expected = theirs;
    expected.replace(expected.find("b.example.org 5002"), 18, "b.example.org 5001");
    EXPECT_EQ(fault::readFile(script()), expected);
    const std::string announced = printedFor({{wevel::SettingKey::Visual, "on"}, {wevel::SettingKey::ISize, "5"}});
    EXPECT_EQ(out(), announced);
    // Their version is the backup.
    EXPECT_EQ(fault::readFile(script() + ".bak"), theirs);
}

TEST_F(TerminalFace, ADifferentSizeIsDrawnAnewAndTheFaceGoesOn)
{
    auto face = start();
    face->resize(30, 100);
    // The keys on the new bottom row: the cursor is sent to row 30.
    ASSERT_TRUE(face->waitFor("\033[30d")) << face->drawn();
    ASSERT_TRUE(face->waitFor("Cancel")) << face->drawn();
    face->resize(24, 80);
    ASSERT_TRUE(face->waitFor("\033[24d")) << face->drawn();
    ASSERT_TRUE(face->waitFor("Cancel")) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), kScript);
    EXPECT_EQ(out(), kAnnounced);
}

TEST_F(TerminalFace, ASignalGivesTheTerminalBackAndWritesNothing)
{
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        auto face = start();
        face->send(kDelete);
        ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
        face->kill(signalNumber);
        expectExit(*face, 128 + signalNumber);
        EXPECT_NE(face->drawn().rfind("\033[?1049l"), std::string::npos);
        EXPECT_EQ(fault::readFile(script()), kScript);
        EXPECT_EQ(out(), "");
    }
}

// A display that is named but refuses the window: the same job in the
// terminal the user started it from.
TEST_F(TerminalFace, ADisplayThatRefusesTheWindowLeavesTheJobToTheTerminal)
{
    auto face = start({}, {{"DISPLAY", ":4711"}});
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), kScript);
    EXPECT_EQ(out(), kAnnounced);
}

// Run by the client's /quote: standard input /dev/null, standard output and
// error one pipe, no display. Every line must be a client command, or it
// goes to the game; and the terminal face must not start.
TEST(TerminalFaceUnderTheClient, NeverStartsAndSaysHowToRunItInTheTerminal)
{
    fault::ScratchDir home;
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--terminal"}}) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int devNull = ::open("/dev/null", O_RDONLY);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(channel[1], STDOUT_FILENO);
            ::dup2(channel[1], STDERR_FILENO);
            ::close(channel[0]);
            ::setsid(); // no controlling terminal, as under the client
            ::setenv("HOME", home.path().c_str(), 1);
            ::setenv("TERM", "xterm", 1);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                ::unsetenv(name);
            std::vector<char*> argv{const_cast<char*>(WEVELCONF)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(WEVELCONF, argv.data());
            ::_exit(127);
        }
        ::close(channel[1]);
        std::string printed;
        char buffer[4096];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, static_cast<std::size_t>(n));
        ::close(channel[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        ASSERT_FALSE(printed.empty());
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("/echo -e -- wevelconf: ", 0), 0u) << line;
        EXPECT_NE(printed.find("/sh -q wevelconf --terminal > ~/.wevelconf.out"), std::string::npos) << printed;
        EXPECT_NE(printed.find("/load -q ~/.wevelconf.out"), std::string::npos) << printed;
        EXPECT_FALSE(fault::exists(home / ".wevelrc"));
    }
}

} // namespace

// A Save of the script and a file it loads, stopped with its journal
// written and nothing renamed (the Save's own step hook stops it here, as
// a kill would): the face finishes it as it starts, says so, and shows the
// worlds of both files as the Save left them, each once.
struct StoppedSave {};

TEST_F(TerminalFace, AStartFinishesASaveOfSeveralFilesStoppedMidway)
{
    const std::string worlds = home_ / "worlds.wvl";
    fault::writeFile(script(), "/addworld Alpha a.example.org 1\n/load " + worlds + "\n");
    fault::writeFile(worlds, "/addworld Beta b.example.org 2\n");
    const std::string freshScript = "/addworld Beta b.example.org 2\n/load " + worlds + "\n";
    const std::string freshWorlds = "/addworld Alpha a.example.org 1\n";
    wevel::setSaveStepHook([](wevel::SaveStep step, const std::string&) {
        if (step == wevel::SaveStep::JournalWritten)
            throw StoppedSave{};
    });
    const auto bytes = [](const std::string& text) {
        return [&text](const wevel::ByteSink& sink) { return sink(text); };
    };
    EXPECT_THROW(wevel::saveFilesTogether(
                     {wevel::FileToSave{script(), bytes(freshScript)}, wevel::FileToSave{worlds, bytes(freshWorlds)}}, {}),
                 StoppedSave);
    wevel::setSaveStepHook(nullptr);
    ASSERT_EQ(fault::readFile(worlds), "/addworld Beta b.example.org 2\n") << "the Save went too far";

    // Drawn by the time the list is up.
    auto face = start();
    EXPECT_NE(face->drawn().find("A Save stopped midway has been finished"), std::string::npos) << face->drawn();
    EXPECT_NE(face->drawn().find("Beta"), std::string::npos) << face->drawn();
    EXPECT_EQ(fault::readFile(script()), freshScript);
    EXPECT_EQ(fault::readFile(worlds), freshWorlds);
    face->send(kEscape);
    expectExit(*face, 0);
    EXPECT_EQ(fault::saveTemporaries(home_.path()), std::vector<std::string>{});
}
