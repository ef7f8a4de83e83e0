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
#include <sys/stat.h>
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

    std::string kept() const { return script() + ".unsaved"; }

    std::unique_ptr<PtyProcess> launch(std::vector<std::string> args = {},
                                       std::vector<std::pair<std::string, std::string>> env = {},
                                       bool underAShell = false)
    {
        PtyProcess::Options options;
        options.home = home_.path();
        options.stdoutFile = home_ / "out";
        options.stderrFile = home_ / "err";
        options.args = std::move(args);
        options.env = std::move(env);
        options.underAShell = underAShell;
        return std::make_unique<PtyProcess>(WEVELCONF, options);
    }

    std::unique_ptr<PtyProcess> start(std::vector<std::string> args = {}, std::vector<std::pair<std::string, std::string>> env = {},
                                      bool underAShell = false)
    {
        auto process = launch(std::move(args), std::move(env), underAShell);
        // The first world is selected and the keys are listed: the screen is up.
        EXPECT_TRUE(process->waitFor("Alpha")) << process->drawn();
        EXPECT_TRUE(process->waitFor("Cancel")) << process->drawn();
        return process;
    }

    // Beta's port made 5001 in the editor, as EditAWorldsPort does.
    static void editBetasPort(PtyProcess& face)
    {
        face.send(kDown);
        face.send("\r");
        ASSERT_TRUE(face.waitFor("Edit World")) << face.drawn();
        face.send("\t\t\t\t\t" "\177\177\177\177" "5001" "\r");
        ASSERT_TRUE(face.waitFor("(changed)")) << face.drawn();
    }
    static std::string withBetasPortEdited()
    {
        std::string expected = kScript;
        expected.replace(expected.find("b.example.org 5000"), 18, "b.example.org 5001");
        return expected;
    }
    // A session that ends with Beta's port edited and unsaved, by SIGTERM.
    void keepAnEditedPort()
    {
        auto face = start();
        editBetasPort(*face);
        face->kill(SIGTERM);
        expectExit(*face, 128 + SIGTERM);
        ASSERT_TRUE(fault::exists(kept()));
    }

    static void expectExit(PtyProcess& process, int code)
    {
        const int status = process.wait();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << process.drawn();
        EXPECT_EQ(WEXITSTATUS(status), code);
    }

    fault::ScratchDir home_;
};

TEST_F(TerminalFace, SaveWithNoEditKeepsTheBytesAndPrintsTheClientLines)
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

// Delete, and Alt+D as in the window, delete the selected world.
TEST_F(TerminalFace, DeleteAWorld)
{
    for (const std::string key : {std::string(kDelete), std::string("\033d")}) {
        SCOPED_TRACE(key == kDelete ? "Delete" : "Alt+D");
        fault::writeFile(script(), kScript);
        auto face = start();
        face->send(kDown);
        face->send(key);
        ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
        face->send(std::string(1, kCtrlS));
        expectExit(*face, 0);
        std::string expected = kScript;
        expected.erase(expected.find("/addworld Beta"), std::string("/addworld Beta b.example.org 5000\n").size());
        EXPECT_EQ(fault::readFile(script()), expected);
    }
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
    // Discard throws the work away: no letter picks it, Return on it does.
    face->send("d");
    face->send("\033[Z");
    face->send("\r");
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
        // The change is kept for the next start.
        EXPECT_TRUE(fault::exists(kept()));
        ::unlink(kept().c_str());
    }
}

// The SSH link drops, or the pane is closed, while the face waits for a key.
// Under a shell (or the client's /sh) the kernel's SIGHUP goes to the shell,
// not to the program: the terminal's end of input is all it has to go by.
TEST_F(TerminalFace, AHangUpEndsTheFaceAndKeepsOnlyPendingChanges)
{
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "changes pending" : "nothing changed");
        auto face = start({}, {}, true);
        if (pending) {
            face->send(kDelete);
            ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
        }
        face->hangUp();
        const int status = face->wait();
        ASSERT_NE(status, -1) << "still running after the terminal hung up";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
        EXPECT_EQ(fault::readFile(script()), kScript);
        EXPECT_FALSE(fault::exists(script() + ".bak"));
        EXPECT_EQ(out(), "");
        EXPECT_EQ(fault::exists(kept()), pending);
        if (pending) {
            struct stat st {};
            ASSERT_EQ(::stat(kept().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            // The world deleted, not a new script.
            EXPECT_NE(fault::readFile(kept()).find("a.example.org"), std::string::npos);
            EXPECT_EQ(fault::readFile(kept()).find("; my worlds"), std::string::npos)
                << "only the edits are kept, not the script";
        }
    }
}

TEST_F(TerminalFace, KeptChangesAreOfferedWithTheirReviewAndRecoverThenSaveWritesTheEdits)
{
    keepAnEditedPort();
    auto face = launch();
    ASSERT_TRUE(face->waitFor("were kept when wevelconf was ended")) << face->drawn();
    ASSERT_TRUE(face->waitFor("- /addworld Beta b.example.org 5000")) << face->drawn();
    ASSERT_TRUE(face->waitFor("+ /addworld Beta b.example.org 5001")) << face->drawn();
    face->send("r");
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    ASSERT_TRUE(face->waitFor("5001")) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), withBetasPortEdited());
    EXPECT_EQ(out(), kAnnounced);
    EXPECT_FALSE(fault::exists(kept()));
}

TEST_F(TerminalFace, KeptChangesRecoveredCanBeUndone)
{
    keepAnEditedPort();
    auto face = launch();
    ASSERT_TRUE(face->waitFor("were kept when wevelconf was ended")) << face->drawn();
    face->send("r");
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    face->send(std::string(1, kCtrlZ));
    ASSERT_TRUE(face->waitFor("Undone")) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), kScript);
    EXPECT_FALSE(fault::exists(kept()));
}

TEST_F(TerminalFace, DiscardingKeptChangesRemovesThemAndLaterKeepsThem)
{
    keepAnEditedPort();
    const std::string keptText = fault::readFile(kept());
    {
        // Escape is Later: the file stays, even past a Cancel.
        auto face = launch();
        ASSERT_TRUE(face->waitFor("were kept when wevelconf was ended")) << face->drawn();
        face->send(kEscape);
        ASSERT_TRUE(face->waitFor("Cancel")) << face->drawn();
        face->send(kEscape);
        expectExit(*face, 0);
        EXPECT_EQ(fault::readFile(kept()), keptText);
    }
    {
        // A letter never discards; Discard is chosen with Return.
        auto face = launch();
        ASSERT_TRUE(face->waitFor("were kept when wevelconf was ended")) << face->drawn();
        face->send("d");
        face->send("\033[Z");
        face->send("\r");
        ASSERT_TRUE(face->waitFor("Cancel")) << face->drawn();
        EXPECT_FALSE(fault::exists(kept()));
        face->send(kEscape);
        expectExit(*face, 0);
        EXPECT_EQ(fault::readFile(script()), kScript);
    }
}

TEST_F(TerminalFace, KeptChangesThatNoLongerFitAreSaidAndKept)
{
    keepAnEditedPort();
    const std::string keptText = fault::readFile(kept());
    // Another program took Beta out meanwhile.
    std::string theirs = kScript;
    theirs.erase(theirs.find("/addworld Beta"), std::string("/addworld Beta b.example.org 5000\n").size());
    fault::writeFile(script(), theirs);
    auto face = start();
    EXPECT_NE(face->drawn().find("no longer fit"), std::string::npos) << face->drawn();
    face->send(std::string(1, kCtrlS));
    expectExit(*face, 0);
    EXPECT_EQ(fault::readFile(script()), theirs);
    EXPECT_EQ(fault::readFile(kept()), keptText);
}

// Keys as terminals send them: each is one key, never Escape and letters.
// None of them quits the list or the editor, and none types into a field.
TEST_F(TerminalFace, KeysAsTerminalsSendThemNeitherQuitNorType)
{
    struct Sequence {
        const char* name;
        const char* bytes;
    };
    // In this order on the list: after End the last world is selected, and
    // Home brings the selection back to the first, where a move up does nothing.
    const Sequence keys[] = {
        {"End (xterm)", "\033OF"},       {"End (xterm, normal mode)", "\033[F"},
        {"End (tmux, screen)", "\033[4~"}, {"End (rxvt)", "\033[8~"},
        {"Home (tmux, screen)", "\033[1~"}, {"Home (xterm)", "\033OH"},
        {"Home (xterm, normal mode)", "\033[H"}, {"Home (rxvt)", "\033[7~"},
        {"Shift+Up", "\033[1;2A"},        {"Ctrl+Up", "\033[1;5A"},
        {"Ctrl+Up (screen)", "\033O5A"},  {"Alt+Up", "\033[1;3A"},
        {"Ctrl+Shift+Left", "\033[1;6D"}, {"Shift+Home", "\033[1;2H"},
        {"Page Up", "\033[5~"},           {"Ctrl+Page Down", "\033[6;5~"},
        {"unknown", "\033[99~"},          {"unknown with parameters", "\033[12;34;56x"},
        {"unknown, second kind", "\033Oz"},
    };
    for (const char* term : {"xterm", "screen-256color", "tmux-256color"}) {
        SCOPED_TRACE(term);
        auto face = start({}, {{"TERM", term}});
        std::string all;
        for (const Sequence& key : keys)
            all += key.bytes;
        face->send(all);
        // The editor of the first world: the same keys, then Escape, which
        // closes it at once only if no field was changed.
        face->send("\r");
        ASSERT_TRUE(face->waitFor("Edit World")) << face->drawn();
        for (const Sequence& key : keys)
            face->send(key.bytes);
        // Alt and a letter goes to a field, as in the window, and types nothing.
        face->send("\033d" "\033h");
        face->send(kEscape);
        ASSERT_TRUE(face->waitFor("Next part")) << face->drawn();
        EXPECT_EQ(face->drawn().find("Discard the changes?"), std::string::npos);
        face->send(std::string(1, kCtrlS));
        expectExit(*face, 0);
        EXPECT_EQ(fault::readFile(script()), kScript);
        EXPECT_EQ(out(), kAnnounced) << "ended before the Save";
    }
}

// Alt+D is the window's Delete: here too it deletes the world, which Undo
// brings back; it never opens a question and answers it.
// A key typed before the unsaved-changes question was drawn was meant for
// the screen before it: the question drops it.
TEST_F(TerminalFace, AKeyTypedAheadOfTheQuestionDoesNotAnswerIt)
{
    auto face = start();
    face->send(kDelete);
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    // Ctrl+C opens the question; "s" (its Save) comes in the same write.
    face->send(std::string(1, 3) + "s");
    ASSERT_TRUE(face->waitFor("Unsaved changes")) << face->drawn();
    face->send("b");
    ASSERT_TRUE(face->waitFor("(changed)")) << face->drawn();
    EXPECT_EQ(fault::readFile(script()), kScript);
    face->send(kEscape);
    ASSERT_TRUE(face->waitFor("Unsaved changes")) << face->drawn();
    face->send("s");
    expectExit(*face, 0);
    EXPECT_NE(fault::readFile(script()), kScript);
}

// A terminal without a second screen keeps what was drawn last: the face
// clears it as it goes, so the shell's next lines stand alone.
TEST_F(TerminalFace, OnATerminalWithoutASecondScreenNoLineOfTheFaceStays)
{
    for (const char* term : {"vt100", "linux"}) {
        SCOPED_TRACE(term);
        auto face = start({}, {{"TERM", term}});
        face->send(std::string(1, kCtrlS));
        expectExit(*face, 0);
        const std::string& drawn = face->drawn();
        // vt100 and linux clear with "ESC [ H ESC [ J" (linux: "ESC [ 2 J").
        std::size_t cleared = std::string::npos;
        for (const char* clear : {"\033[J", "\033[2J"})
            if (const std::size_t at = drawn.rfind(clear); at != std::string::npos && (cleared == std::string::npos || at > cleared))
                cleared = at;
        ASSERT_NE(cleared, std::string::npos) << drawn;
        const std::string after = drawn.substr(cleared);
        for (const char* text : {"Alpha", "Cancel", "wevelconf"})
            EXPECT_EQ(after.find(text), std::string::npos) << text << " is left on the screen";
        EXPECT_EQ(out(), kAnnounced);
    }
}

// Below 80x24 nothing fits: a plain screen asks for more room, and the face
// comes back once the terminal is larger; F1 or ? lists the keys.
TEST_F(TerminalFace, ASmallTerminalIsAskedToGrowAndTheFaceComesBack)
{
    PtyProcess::Options options;
    options.home = home_.path();
    options.stdoutFile = home_ / "out";
    options.stderrFile = home_ / "err";
    options.rows = 15;
    options.columns = 60;
    PtyProcess face(WEVELCONF, options);
    ASSERT_TRUE(face.waitFor("needs a terminal of at least 80 columns")) << face.drawn();
    face.resize(24, 80);
    ASSERT_TRUE(face.waitFor("Alpha")) << face.drawn();
    ASSERT_TRUE(face.waitFor("Cancel")) << face.drawn();
    face.send("?");
    ASSERT_TRUE(face.waitFor("Keys")) << face.drawn();
    face.send(kEscape);
    ASSERT_TRUE(face.waitFor("Cancel")) << face.drawn();
    face.send(std::string(1, kCtrlS));
    expectExit(face, 0);
    EXPECT_EQ(fault::readFile(script()), kScript);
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
