// The command line as a script runs it: the real program, a scratch home,
// and the script it leaves read back as the client reads it. Steps of two
// processes are ordered by the save lock and by what a command says on
// standard error, never by the clock.

#include "CommandLine.h"
#include "CommandRun.h"
#include "PtyProcess.h"

#include "EditSession.h"
#include "LineDiff.h"
#include "SaveLock.h"
#include "SaveStepHook.h"
#include "SaveReview.h"
#include "ScriptDocument.h"
#include "SessionSave.h"
#include "WorldOptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using cli::run;
using wevel::SettingKey;
using wevel::WorldKey;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so bytes and line ends come back unchanged. A file that cannot be opened
// throws, so the test fails rather than comparing against an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Readable by its owner alone, as a script that holds passwords is: a Save
// that adds one to a file others may read stops and asks first.
void writeFile(const std::string& path, std::string_view data)
{
    // Truncates and writes the exact bytes; a failure in opening or writing is caught by the check
    // that follows the write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.close();
    ::chmod(path.c_str(), 0600);
}

// A comment line, two settings, a typed world with no host, a secure -x world and a world with a
// file. The expected scripts below copy it byte for byte, so any change here must be made there
// too.
const std::string kScript = "; my worlds\n"
                            "/visual on\n"
                            "/set isize=4\n"
                            "/addworld -Ttiny default bob pw0\n"
                            "/addworld -x Alpha alice pw1 alpha.example.org 4000\n"
                            "/addworld Beta beta.example.org 23 beta.wvl\n";

// A private home and runtime folder (where the save lock lives) per test.
class Home : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the Xs and creates the folder with mode 0700.
        char pattern[] = "/tmp/wevelcli.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // /tmp may itself be reached through a link. canonical resolves it, so every path built
        // from root_ is free of links.
        root_ = fs::canonical(pattern).string();
        home_ = root_ + "/home";
        runtime_ = root_ + "/run";
        fs::create_directory(home_);
        fs::create_directory(runtime_);
        ::chmod(runtime_.c_str(), 0700);
        // Children inherit it: the tests' lock and the commands' are one.
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // The script's path inside the scratch home, as the program finds it there.
        script_ = home_ + "/.wevelrc";
    }
    // Removes the scratch tree, including any lock file left in the runtime folder.
    void TearDown() override { fs::remove_all(root_); }

    // Runs the program with home_ as its home and input on its standard input. The Ran result
    // holds the exit status, standard output and standard error.
    cli::Ran wevelconf(const std::vector<std::string>& args, const std::string& input = {})
    {
        return run(args, home_, input);
    }

    // root_ holds home_ and runtime_ as subfolders. script_ is the .wevelrc inside home_.
    std::string root_, home_, runtime_, script_;
};

// The script as the client reads it.
wevel::ScriptRead clientReading(const std::string& text)
{
    // Named for what the tests check: the script's values as the client would take them.
    return wevel::readScriptText(text);
}

// Saves the session with no one to answer a question: any question goes back.
class NoAnswers : public wevel::SaveQuestions {
public:
    // Each question is answered by going back or refusing, so a session save that needed any
    // question would not reach Saved, and the ASSERT in the test would catch it.
    bool replaceReadOnly(const wevel::SaveFindings&) override { return false; }
    bool breakLinks(const wevel::SaveFindings&) override { return false; }
    bool saveWithoutBackup(const wevel::SaveFindings&) override { return false; }
    PartialAnswer partialVersion(const wevel::VersionOnDisk&) override { return PartialAnswer::Back; }
    ConflictAnswer conflicts(const std::vector<wevel::MergeConflict>&) override { return ConflictAnswer::Back; }
    bool saveWithEarlyStop(const wevel::ScriptDocument&) override { return false; }
    bool keepWaitingForLock() override { return false; }
    bool saveUnlocked(const wevel::FileError&) override { return false; }
    bool saveWithoutAttributes(const wevel::FileError&) override { return false; }
    PasswordAnswer passwordsReadable(const std::vector<std::string>&) override { return PasswordAnswer::Back; }
    bool ending() const override { return false; }
};

// Finds the row by exact name in a linear scan, and throws when no world has that name rather than
// returning an index past the end.
std::size_t rowOf(const wevel::EditSession& s, std::string_view name)
{
    for (std::size_t i = 0; i < s.worlds().size(); ++i)
        if (s.worlds()[i].value(WorldKey::World) == name)
            return i;
    throw std::runtime_error("no world " + std::string(name));
}

// ------------------------------------------------------------ changes

struct ChangeCase {
    // The case name gtest prints and uses in the test's name.
    const char* name;
    // Arguments to the program; "--" separates several changes made in one call.
    std::vector<std::string> args;
    // The whole script expected after the command, byte for byte.
    std::string expected;
    // The same edit made through the session, as a window makes it.
    std::function<void(wevel::EditSession&)> edit;
};

// gtest calls this to print a parameter, so a failure names the case instead of dumping its
// fields.
void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Changes : public Home, public ::testing::WithParamInterface<ChangeCase> {};

// Each case pairs a command with the same edit made through EditSession. The expected scripts show
// that untouched lines, including the comment, stay where they were.
const std::vector<ChangeCase> kChangeCases = {
    {"SetIsize",
     {"set", "isize", "5"},
     "; my worlds\n/visual on\n/set isize=5\n/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n/addworld Beta beta.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) { s.setSetting(SettingKey::ISize, "5"); }},
    {"SetVisualAsTheClientTakesIt",
     {"set", "visual", "0"},
     "; my worlds\n/visual off\n/set isize=4\n/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n/addworld Beta beta.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) { s.setSetting(SettingKey::Visual, "off"); }},
    {"SetMatchingNoLineYet",
     {"set", "matching", "Regexp"},
     "; my worlds\n/set matching=regexp\n/visual on\n/set isize=4\n/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n/addworld Beta beta.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) { s.setSetting(SettingKey::Matching, "regexp"); }},
    {"AddAfterAWorld",
     {"world", "add", "Gamma", "g.example.org", "5000", "--after", "alpha", "--secure", "--type", "tiny"},
     "; my worlds\n/visual on\n/set isize=4\n/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n/addworld -x -Ttiny Gamma g.example.org 5000\n"
     "/addworld Beta beta.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) {
         // Only the secure option is set, which gives the -x in the expected line, and the type
         // tiny gives -Ttiny.
         wevel::WorldOptions o;
         o.secure = true;
         // The row after Alpha matches --after alpha. The lowercase name on the command line still
         // finds Alpha.
         s.addWorld(rowOf(s, "Alpha") + 1,
                    wevel::editedWorld(std::nullopt, {},
                                       wevel::makeEditorWorld("tiny", "Gamma", "", "", "g.example.org", "5000"), o, ""));
     }},
    {"EditHostAndRename",
     {"world", "edit", "beta", "--host", "b2.example.org", "--rename", "Bet", "--secure"},
     "; my worlds\n/visual on\n/set isize=4\n/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n/addworld -x Bet b2.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) {
         // The original record is the base, so fields that are not edited, such as port 23 and
         // beta.wvl, carry over into the expected line.
         const std::size_t row = rowOf(s, "Beta");
         const wevel::WorldRecord base = s.worlds()[row];
         wevel::WorldOptions o;
         o.secure = true;
         s.editWorld(row, wevel::editedWorld(base, {}, wevel::makeEditorWorld("", "Bet", "", "", "b2.example.org", "23"),
                                             o, "beta.wvl"));
     }},
    {"RemoveAndMoveInOneSave",
     {"world", "remove", "default", "--", "world", "move", "Beta", "--before", "Alpha"},
     "; my worlds\n/visual on\n/set isize=4\n/addworld Beta beta.example.org 23 beta.wvl\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n",
     [](wevel::EditSession& s) {
         // default is removed first, so the rows are looked up again afterwards. Moving Beta to
         // Alpha's row puts it just before Alpha.
         s.deleteWorld(rowOf(s, "default"));
         s.moveWorld(rowOf(s, "Beta"), rowOf(s, "Alpha"));
     }},
    {"DuplicateGoesAfterItsOriginal",
     {"world", "duplicate", "Alpha", "Alpha2"},
     "; my worlds\n/visual on\n/set isize=4\n/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n/addworld -x Alpha2 alice pw1 alpha.example.org 4000\n"
     "/addworld Beta beta.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) {
         // The copy keeps every field of Alpha, password included, and only its name changes.
         // rowForNewWorldAfter gives the row just after the original.
         const std::size_t row = rowOf(s, "Alpha");
         wevel::WorldRecord copy = s.duplicateOf(row);
         copy.set(WorldKey::World, "Alpha2");
         s.addWorld(s.rowForNewWorldAfter(row), copy, wevel::SessionStep::Origin::Duplicate);
     }},
    {"OptionLikeValues",
     {"world", "edit", "Alpha", "--character", "-h", "--host", "--json"},
     "; my worlds\n/visual on\n/set isize=4\n/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha -h pw1 --json 4000\n/addworld Beta beta.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) {
         // Values that start with dashes are taken as the values of their options. The expected
         // line holds -h as the character and --json as the host.
         const std::size_t row = rowOf(s, "Alpha");
         const wevel::WorldRecord base = s.worlds()[row];
         wevel::WorldOptions o;
         o.secure = true;
         s.editWorld(row, wevel::editedWorld(base, o, wevel::makeEditorWorld("", "Alpha", "-h", "pw1", "--json", "4000"),
                                             o, ""));
     }},
    {"SecureLinkNamedByItsHost",
     {"world", "add", "telnets://mud.example.org:4000", "--first"},
     "; my worlds\n/visual on\n/set isize=4\n/addworld -x example mud.example.org 4000\n"
     "/addworld -Ttiny default bob pw0\n"
     "/addworld -x Alpha alice pw1 alpha.example.org 4000\n/addworld Beta beta.example.org 23 beta.wvl\n",
     [](wevel::EditSession& s) {
         // The telnets link gives -x, and the world is named example after its host. --first puts
         // it at row 0.
         wevel::WorldOptions o;
         o.secure = true;
         s.addWorld(0, wevel::editedWorld(std::nullopt, {},
                                          wevel::makeEditorWorld("", "example", "", "", "mud.example.org", "4000"), o,
                                          ""));
     }},
};

// Each command leaves the script byte for byte as expected, and as the
// same edit through the session saves it.
TEST_P(Changes, LeaveTheScriptAsTheSessionsSaveDoes)
{
    // Runs the command, then makes the same edit on a copy through the session. This ties the
    // command's save to the window's save path.
    const ChangeCase& c = GetParam();
    writeFile(script_, kScript);
    const cli::Ran ran = wevelconf(c.args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "") << "a change prints nothing unless asked";
    EXPECT_EQ(readFile(script_), c.expected);
    // The backup holds the script as it was before the call.
    EXPECT_EQ(readFile(script_ + ".bak"), kScript);

    // A second copy at another path, so the two saves cannot see each other's files.
    const std::string other = root_ + "/session.wevelrc";
    writeFile(other, kScript);
    wevel::EditSession session;
    // openScript returns nothing that converts to true when it reads the script.
    ASSERT_FALSE(session.openScript(other));
    c.edit(session);
    NoAnswers answers;
    // NoAnswers makes any question fail this ASSERT, so the save must need none.
    ASSERT_EQ(wevel::saveSession(session, answers).outcome, wevel::SaveReport::Outcome::Saved);
    // The command and the session must produce the same bytes.
    EXPECT_EQ(readFile(other), readFile(script_));
}

INSTANTIATE_TEST_SUITE_P(Table, Changes, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing script is made from the template, as a window's first Save makes it.
TEST_F(Home, AFirstChangeMakesTheScriptFromTheTemplate)
{
    // No script exists yet, so the change must create one.
    const cli::Ran ran = wevelconf({"set", "isize", "7"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const wevel::ScriptRead read = clientReading(readFile(script_));
    EXPECT_EQ(read.doc.settings[SettingKey::ISize], "7");
    struct stat st {};
    ASSERT_EQ(::stat(script_.c_str(), &st), 0);
    // The new script is readable by its owner only, as a file that may hold passwords.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A folder that is not there is said, as the window's field says it; the
// change stands.
TEST_F(Home, AFolderThatIsNotThereIsSaidAndSaved)
{
    writeFile(script_, kScript);
    fs::create_directory(home_ + "/scripts");
    // ~/scripts exists, so nothing is said on standard error.
    const cli::Ran there = wevelconf({"set", "lcd", "~/scripts"});
    EXPECT_EQ(there.status, 0);
    EXPECT_EQ(there.err, "");
    // A relative folder that does not exist is reported, but the status is still 0 and the value
    // is saved.
    const cli::Ran missing = wevelconf({"set", "lcd", "scripts/none"});
    EXPECT_EQ(missing.status, 0);
    EXPECT_NE(missing.err.find("The folder scripts/none does not exist"), std::string::npos) << missing.err;
    EXPECT_EQ(clientReading(readFile(script_)).doc.settings[SettingKey::Folder], "scripts/none");
}

// ------------------------------------------------------------ reading

TEST_F(Home, ReadingCommandsPrintAlignedColumnsAndNeverAPasswordUnlessAsked)
{
    writeFile(script_, kScript);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The columns are padded to the widest entry. A dash marks an empty field in list, while show
    // leaves it blank. show finds ALPHA regardless of case.
    const std::vector<Case> cases = {
        {{"list"},
         "   NAME     TYPE  HOST               PORT  CHARACTER  FILE      OPTIONS  DEFINED IN\n"
         "   default  tiny  -                  -     bob        -         -        ~/.wevelrc\n"
         "*  Alpha    -     alpha.example.org  4000  alice      -         secure   ~/.wevelrc\n"
         "   Beta     -     beta.example.org   23    -          beta.wvl  -        ~/.wevelrc\n"},
        {{"list", "--show-passwords"},
         "   NAME     TYPE  HOST               PORT  CHARACTER  PASSWORD  FILE      OPTIONS  DEFINED IN\n"
         "   default  tiny  -                  -     bob        pw0       -         -        ~/.wevelrc\n"
         "*  Alpha    -     alpha.example.org  4000  alice      pw1       -         secure   ~/.wevelrc\n"
         "   Beta     -     beta.example.org   23    -          -         beta.wvl  -        ~/.wevelrc\n"},
        {{"show", "ALPHA"},
         "name        Alpha\ntype\nhost        alpha.example.org\nport        4000\ncharacter   alice\n"
         "password    (hidden)\nfile\noptions     secure\ndefined in  ~/.wevelrc\nstart       yes\n"},
        {{"get", "isize"}, "4\n"},
        {{"get", "matching"}, "glob\n"},
        {{"settings"}, "visual    on\nisize     4\nmore      off\nredef     on\nmatching  glob\nlcd\n"},
    };
    for (const Case& c : cases) {
        const cli::Ran ran = wevelconf(c.args);
        EXPECT_EQ(ran.status, 0) << c.args[0] << ": " << ran.err;
        EXPECT_EQ(ran.out, c.out) << c.args[0];
        // pw1 appears in the output exactly when --show-passwords was given, and in no other case.
        EXPECT_EQ(ran.out.find("pw1") != std::string::npos,
                  std::find(c.args.begin(), c.args.end(), "--show-passwords") != c.args.end());
    }
}

// EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a value.
// On a parse error the object is empty, so the key checks that follow fail too.
QJsonObject jsonOf(const std::string& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Uses a set, so key order in the JSON does not matter.
std::set<QString> keysOf(const QJsonObject& o)
{
    const QStringList keys = o.keys();
    return {keys.begin(), keys.end()};
}

// The shape docs/cli-json.md describes: a version, and these fields.
TEST_F(Home, JsonHasTheDocumentedShape)
{
    writeFile(script_, kScript);
    // Every world carries all 14 keys, even when a field is empty. password is added only on
    // request.
    const std::set<QString> worldKeys = {
        QStringLiteral("name"),      QStringLiteral("type"),         QStringLiteral("host"),
        QStringLiteral("port"),      QStringLiteral("character"),    QStringLiteral("hasPassword"),
        QStringLiteral("file"),      QStringLiteral("secure"),       QStringLiteral("direct"),
        QStringLiteral("echo"),      QStringLiteral("localAddress"), QStringLiteral("definedIn"),
        QStringLiteral("readOnly"),  QStringLiteral("start")};

    const QJsonObject list = jsonOf(wevelconf({"list", "--json"}).out);
    EXPECT_EQ(keysOf(list), (std::set<QString>{QStringLiteral("version"), QStringLiteral("worlds")}));
    EXPECT_EQ(list[QStringLiteral("version")].toInt(), 1);
    const QJsonArray worlds = list[QStringLiteral("worlds")].toArray();
    // Three worlds in script order, so index 1 is Alpha.
    ASSERT_EQ(worlds.size(), 3);
    for (const QJsonValue& w : worlds)
        EXPECT_EQ(keysOf(w.toObject()), worldKeys);
    const QJsonObject alpha = worlds[1].toObject();
    EXPECT_EQ(alpha[QStringLiteral("name")].toString(), QStringLiteral("Alpha"));
    EXPECT_TRUE(alpha[QStringLiteral("secure")].toBool());
    EXPECT_TRUE(alpha[QStringLiteral("start")].toBool());
    EXPECT_TRUE(alpha[QStringLiteral("hasPassword")].toBool());
    // The port is a JSON string, not a number.
    EXPECT_EQ(alpha[QStringLiteral("port")].toString(), QStringLiteral("4000"));

    // --show-passwords adds the password key alone to the set of world keys.
    std::set<QString> withPassword = worldKeys;
    withPassword.insert(QStringLiteral("password"));
    const QJsonObject shown = jsonOf(wevelconf({"show", "alpha", "--json", "--show-passwords"}).out);
    EXPECT_EQ(keysOf(shown), (std::set<QString>{QStringLiteral("version"), QStringLiteral("world")}));
    EXPECT_EQ(keysOf(shown[QStringLiteral("world")].toObject()), withPassword);
    EXPECT_EQ(shown[QStringLiteral("world")].toObject()[QStringLiteral("password")].toString(), QStringLiteral("pw1"));

    const QJsonObject settings = jsonOf(wevelconf({"settings", "--json"}).out);
    EXPECT_EQ(settings[QStringLiteral("version")].toInt(), 1);
    EXPECT_EQ(keysOf(settings[QStringLiteral("settings")].toObject()),
              (std::set<QString>{QStringLiteral("visual"), QStringLiteral("isize"), QStringLiteral("more"),
                                 QStringLiteral("redef"), QStringLiteral("matching"), QStringLiteral("lcd")}));
    // get answers with the setting's name and its value beside the version.
    const QJsonObject get = jsonOf(wevelconf({"get", "isize", "--json"}).out);
    EXPECT_EQ(keysOf(get), (std::set<QString>{QStringLiteral("version"), QStringLiteral("setting"),
                                              QStringLiteral("value")}));
    EXPECT_EQ(get[QStringLiteral("value")].toString(), QStringLiteral("4"));
}

// ------------------------------------------------------------ exit statuses

TEST_F(Home, EachKindOfEndingHasItsOwnExitStatus)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Usage errors, refused values and refused later changes each have their own status. The last
    // case would read standard input twice.
    const std::vector<Case> cases = {
        {"unknown setting", {"set", "colour", "red"}, CommandExit::kUsage, "there is no setting"},
        {"unknown option", {"list", "--colour"}, CommandExit::kUsage, "unknown option"},
        {"missing word", {"world", "add", "Gamma", "g.example.org"}, CommandExit::kUsage, "usage:"},
        {"reading beside a change", {"list", "--", "set", "isize", "5"}, CommandExit::kUsage, "stands alone"},
        {"refused number", {"set", "isize", "0"}, CommandExit::kRefused, "does not take"},
        {"refused switch", {"set", "more", "2"}, CommandExit::kRefused, "does not take"},
        {"unknown world", {"world", "remove", "Nowhere"}, CommandExit::kRefused, "no world"},
        {"taken name", {"world", "add", "alpha", "a.example.org", "1"}, CommandExit::kRefused, "already a world"},
        {"blank in a name", {"world", "add", "Two Words", "h.example.org", "1"}, CommandExit::kRefused, "spaces"},
        {"later change refused", {"set", "isize", "5", "--", "set", "isize", "x"}, CommandExit::kRefused,
         "does not take"},
        {"batch and password both on standard input",
         {"world", "edit", "Alpha", "--password-stdin", "--batch", "-"}, CommandExit::kUsage, "both read standard input"},
    };
    for (const Case& c : cases) {
        // The script is rewritten for each case, so no case can see a change left by an earlier
        // one.
        writeFile(script_, kScript);
        const cli::Ran ran = wevelconf(c.args);
        EXPECT_EQ(ran.status, c.status) << c.name << ": " << ran.err;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << c.name << ": " << ran.err;
        // All or nothing: a refused call changes nothing.
        EXPECT_EQ(readFile(script_), kScript) << c.name;
        // Not even a backup is made for a refused call.
        EXPECT_FALSE(fs::exists(script_ + ".bak")) << c.name;
    }
}

// Errors in the user's language; under the client's /quote -dexec, where
// standard output and error are one pipe, as lines that show them there
// instead of going to the game.
TEST_F(Home, ErrorsAreSaidInTheUsersLanguageAndAsClientCommandsInOnePipe)
{
    writeFile(script_, kScript);
    // The fourth argument sets the environment. LANGUAGE=de selects the German message, which is
    // checked in full.
    const cli::Ran german = run({"set", "isize", "0"}, home_, {}, {{"LANGUAGE", "de"}});
    EXPECT_EQ(german.status, CommandExit::kRefused);
    EXPECT_EQ(german.err, "wevelconf: der Client nimmt „0“ nicht für die Größe des Eingabefensters: Er nimmt eine "
                          "ganze Zahl ab 1\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "isize", "0"}, std::vector<std::string>{"set", "isize"},
          std::vector<std::string>{"world", "add", "A", "h.example.org", "1", "--password", "x"}}) {
        // The fifth argument true joins standard output and error into one pipe, so errors arrive
        // as client lines that start "/echo -e -- wevelconf: ".
        const cli::Ran piped = run(args, home_, {}, {}, true);
        EXPECT_NE(piped.status, 0);
        ASSERT_FALSE(piped.out.empty());
        std::istringstream lines(piped.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("/echo -e -- wevelconf: ", 0), 0u) << line;
    }
    // What a reading prints goes to the player, not to the game.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "--show-passwords"}, std::vector<std::string>{"settings", "--json"},
          std::vector<std::string>{"set", "isize", "5", "--dry-run"}}) {
        const cli::Ran piped = run(args, home_, {}, {}, true);
        EXPECT_EQ(piped.status, 0) << piped.out;
        std::istringstream lines(piped.out);
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_EQ(line.rfind("/echo -- ", 0), 0u) << line;
        // More than three lines shows that the output was actually printed and not empty.
        EXPECT_GT(count, 3u);
    }
    EXPECT_EQ(readFile(script_), kScript);
}

TEST_F(Home, AScriptThatCannotBeReadFailsWithStatusOne)
{
    // A folder in the script's place cannot be read, which is a failure rather than a usage error.
    fs::create_directory(script_);
    const cli::Ran ran = wevelconf({"list"});
    EXPECT_EQ(ran.status, CommandExit::kFailed);
    EXPECT_NE(ran.err.find("cannot read the startup script"), std::string::npos) << ran.err;
}

// The backup's place is taken by a folder: a window would ask whether to
// save without a backup; a command asks nothing, saves nothing and says why.
TEST_F(Home, AWriteThatCannotBeDoneAsItShouldFailsWithItsStatus)
{
    writeFile(script_, kScript);
    // A folder where the backup goes stops the save, because a command cannot ask whether to save
    // without a backup.
    fs::create_directory(script_ + ".bak");
    const cli::Ran ran = wevelconf({"set", "isize", "5"});
    EXPECT_EQ(ran.status, CommandExit::kNotWritten) << ran.err;
    EXPECT_NE(ran.err.find("without a backup"), std::string::npos) << ran.err;
    EXPECT_EQ(readFile(script_), kScript);
}

// ------------------------------------------------------------ the lock

std::string lockTarget(const std::string& script)
{
    // The test takes the lock on the script's real path, the same path the command is expected to
    // lock.
    return fs::canonical(script).string();
}

// Another Save holds the lock for the whole wait: the command says it
// waits, then that it waited, and saves nothing.
TEST_F(Home, ACommandWaitsForTheLockThenSaysItWasNotHad)
{
    writeFile(script_, kScript);
    wevel::SaveLock held;
    // A wait of zero tries once. Taken means this test now holds the lock.
    ASSERT_EQ(wevel::SaveLock::take(lockTarget(script_), std::chrono::milliseconds(0), held),
              wevel::SaveLock::Outcome::Taken);
    const cli::Ran ran = wevelconf({"set", "isize", "5", "--wait", "1"});
    EXPECT_EQ(ran.status, CommandExit::kNoLock) << ran.err;
    EXPECT_NE(ran.err.find("is saving"), std::string::npos) << ran.err;
    // The wait given with --wait 1 is reported back in seconds.
    EXPECT_NE(ran.err.find("waited 1 seconds"), std::string::npos) << ran.err;
    EXPECT_EQ(readFile(script_), kScript);
}

// The lock let go while the command waits: it saves.
TEST_F(Home, ACommandSavesOnceTheLockIsLetGo)
{
    writeFile(script_, kScript);
    // Held in an optional, so reset() can release the lock while the command is still running.
    std::optional<wevel::SaveLock> held(std::in_place);
    ASSERT_EQ(wevel::SaveLock::take(lockTarget(script_), std::chrono::milliseconds(0), *held),
              wevel::SaveLock::Outcome::Taken);
    // CommandRun starts the program and returns; finish() waits for it to end and gives its
    // status.
    cli::CommandRun command({"set", "isize", "5", "--wait", "100"}, home_);
    // stderrSays waits until the command reports that it is waiting, so the release below happens
    // after its read.
    ASSERT_TRUE(command.stderrSays("is saving")) << command.err();
    held.reset();
    EXPECT_EQ(command.finish(), 0) << command.err();
    EXPECT_EQ(clientReading(readFile(script_)).doc.settings[SettingKey::ISize], "5");
}

// Two commands at once against one script, both past their reading and
// waiting for the lock: the second to save finds the first one's script,
// and merges into it, or says the conflict and saves nothing.
struct TwoCommandsCase {
    // Test name shown by PrintTo.
    const char* name;
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Whether the two changes touch the same setting.
    bool conflict;
};

void PrintTo(const TwoCommandsCase& c, std::ostream* os)
{
    *os << c.name;
}

class TwoCommands : public Home, public ::testing::WithParamInterface<TwoCommandsCase> {};

TEST_P(TwoCommands, BothChangesAreKeptOrTheConflictIsSaid)
{
    const TwoCommandsCase& c = GetParam();
    writeFile(script_, kScript);
    std::optional<wevel::SaveLock> held(std::in_place);
    ASSERT_EQ(wevel::SaveLock::take(lockTarget(script_), std::chrono::milliseconds(0), *held),
              wevel::SaveLock::Outcome::Taken);
    std::vector<std::string> first = c.first, second = c.second;
    // --wait 100 is long enough that neither wait runs out during the test.
    first.insert(first.end(), {"--wait", "100"});
    second.insert(second.end(), {"--wait", "100"});
    cli::CommandRun a(first, home_);
    cli::CommandRun b(second, home_);
    // Both commands have read the script and are waiting before the lock is released.
    ASSERT_TRUE(a.stderrSays("is saving")) << a.err();
    ASSERT_TRUE(b.stderrSays("is saving")) << b.err();
    held.reset();
    // The order of finish() calls does not decide which command saved first.
    const int sa = a.finish();
    const int sb = b.finish();
    const wevel::ScriptRead read = clientReading(readFile(script_));
    if (!c.conflict) {
        EXPECT_EQ(sa, 0) << a.err();
        EXPECT_EQ(sb, 0) << b.err();
        EXPECT_EQ(read.doc.settings[SettingKey::ISize], "5");
        EXPECT_EQ(read.doc.settings[SettingKey::More], "on");
        return;
    }
    // One saved; the other stopped at the conflict and says what conflicts.
    EXPECT_EQ(std::multiset<int>({sa, sb}), (std::multiset<int>{0, CommandExit::kConflict}))
        << a.err() << b.err();
    // The command that got kConflict explains it and names --mine as a way on.
    const std::string& said = sa == CommandExit::kConflict ? a.err() : b.err();
    EXPECT_NE(said.find("Changed by another program too"), std::string::npos) << said;
    EXPECT_NE(said.find("--mine"), std::string::npos) << said;
    // If a saved, then b conflicted and isize stays 5; otherwise b's 6 stands.
    EXPECT_EQ(read.doc.settings[SettingKey::ISize], sa == 0 ? "5" : "6");
}

INSTANTIATE_TEST_SUITE_P(Table, TwoCommands,
                         ::testing::Values(TwoCommandsCase{"DifferentSettings", {"set", "isize", "5"},
                                                           {"set", "more", "on"}, false},
                                           TwoCommandsCase{"TheSameSetting", {"set", "isize", "5"},
                                                           {"set", "isize", "6"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --theirs and --mine decide the conflict the command would stop at.
TEST_F(Home, TheirsAndMineDecideAConflict)
{
    for (const char* side : {"--mine", "--theirs"}) {
        writeFile(script_, kScript);
        // The lock is taken anew in each pass, because the previous pass released it.
        std::optional<wevel::SaveLock> held(std::in_place);
        ASSERT_EQ(wevel::SaveLock::take(lockTarget(script_), std::chrono::milliseconds(0), *held),
                  wevel::SaveLock::Outcome::Taken);
        cli::CommandRun command({"set", "isize", "5", "--wait", "100", side}, home_);
        ASSERT_TRUE(command.stderrSays("is saving")) << command.err();
        // Another program changes the same setting while the command waits.
        std::string theirs = kScript;
        // Replaces the seven characters "isize=4" with "isize=9".
        theirs.replace(theirs.find("isize=4"), 7, "isize=9");
        // The script is written while the command waits, after its read, so its save finds another
        // change to the same setting.
        writeFile(script_, theirs);
        held.reset();
        EXPECT_EQ(command.finish(), 0) << command.err();
        // --mine keeps the command's 5; --theirs keeps the other program's 9.
        EXPECT_EQ(clientReading(readFile(script_)).doc.settings[SettingKey::ISize],
                  std::string(side) == "--mine" ? "5" : "9");
    }
}

// ------------------------------------------------------------ dry run

// What --dry-run prints is what the Save then does, file by file.
TEST_F(Home, DryRunPrintsTheReviewAndChangesNothing)
{
    writeFile(script_, kScript);
    const std::vector<std::string> change = {"set", "isize", "5", "--", "world", "add", "Gamma", "g.example.org",
                                             "5000", "--", "world", "remove", "Beta"};
    std::vector<std::string> dry = change;
    dry.push_back("--dry-run");
    const cli::Ran review = wevelconf(dry);
    // A dry run changes nothing, not even the backup.
    ASSERT_EQ(review.status, 0) << review.err;
    EXPECT_EQ(readFile(script_), kScript);
    EXPECT_FALSE(fs::exists(script_ + ".bak"));

    ASSERT_EQ(wevelconf(change).status, 0);
    wevel::FileReview done;
    done.file = "~/.wevelrc";
    // The diff between the old script and the one the real save left, under the name the review
    // uses.
    done.hunks = wevel::diffLines(kScript, readFile(script_));
    // The dry run's output must be exactly that diff.
    EXPECT_EQ(review.out, unifiedDiff({done}, false));
    EXPECT_NE(review.out.find("-/set isize=4\n+/set isize=5\n"), std::string::npos) << review.out;
}

// The review names a world line's password only when asked to.
TEST_F(Home, DryRunHidesPasswordsUnlessAsked)
{
    writeFile(script_, kScript);
    const std::vector<std::string> change = {"world", "add", "Delta", "d.example.org", "1", "--character",
                                             "dee", "--password-stdin", "--dry-run", "--", "world", "edit", "Alpha",
                                             "--port", "4001"};
    // The password comes from standard input, ended by a line feed.
    const cli::Ran hidden = wevelconf(change, "s3cret\n");
    ASSERT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_EQ(hidden.out.find("s3cret"), std::string::npos) << hidden.out;
    EXPECT_EQ(hidden.out.find("pw1"), std::string::npos) << hidden.out;
    // The new line shows its password as asterisks.
    EXPECT_NE(hidden.out.find("+/addworld Delta dee ******** d.example.org 1\n"), std::string::npos) << hidden.out;
    // Alpha's line is shown changed too, with its existing password pw1 masked as well.
    EXPECT_NE(hidden.out.find("+/addworld -x Alpha alice ******** alpha.example.org 4001\n"), std::string::npos)
        << hidden.out;
    std::vector<std::string> shown = change;
    shown.push_back("--show-passwords");
    const cli::Ran ran = wevelconf(shown, "s3cret\n");
    // With --show-passwords the review shows the password itself, and the dry run still writes
    // nothing.
    EXPECT_NE(ran.out.find("+/addworld Delta dee s3cret d.example.org 1\n"), std::string::npos) << ran.out;
    EXPECT_EQ(readFile(script_), kScript);
}

// ------------------------------------------------------------ client commands

TEST_F(Home, ClientCommandsPrintTheLinesOfTheSave)
{
    writeFile(script_, kScript);
    const cli::Ran ran = wevelconf({"set", "isize", "5", "--client-commands"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The printed lines are the ones a save prints, ending with the echo that names ~/.wevelrc.
    EXPECT_EQ(ran.out, "/visual on\n/set isize=5\n/more off\n/redef on\n/set matching=glob\n/lcd \n"
                       "/echo -aCyellow +++ Saved Configuration to ~/.wevelrc\n");
}

// ------------------------------------------------------------ passwords

// A password is never written into a file others may read without the
// user's say, and a command cannot ask: it stops, says why, changes nothing.
TEST_F(Home, APasswordIntoAFileOthersMayReadStopsTheCommand)
{
    writeFile(script_, kScript);
    ::chmod(script_.c_str(), 0644);
    const cli::Ran ran =
        wevelconf({"world", "add", "Delta", "d.example.org", "1", "--character", "dee", "--password-stdin"}, "s3cret\n");
    EXPECT_EQ(ran.status, CommandExit::kNotWritten);
    EXPECT_NE(ran.err.find("other users"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("s3cret"), std::string::npos) << "the password is not repeated";
    EXPECT_EQ(readFile(script_), kScript);
    struct stat st;
    ASSERT_EQ(::stat(script_.c_str(), &st), 0);
    // The command leaves the mode alone rather than changing it.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the mode is the user's to change";

    // It says the way on, and that way works.
    EXPECT_NE(ran.err.find("chmod go-rwx ~/.wevelrc"), std::string::npos) << ran.err;
    ::chmod(script_.c_str(), 0600);
    const cli::Ran again =
        wevelconf({"world", "add", "Delta", "d.example.org", "1", "--character", "dee", "--password-stdin"}, "s3cret\n");
    // After the suggested chmod, the same command saves.
    EXPECT_EQ(again.status, CommandExit::kDone) << again.err;
    EXPECT_NE(readFile(script_).find("Delta"), std::string::npos);
}

TEST_F(Home, APasswordArgumentIsRefusedAndOneOnStandardInputIsStored)
{
    writeFile(script_, kScript);
    // A password given as an argument is refused in both its forms, and the refusal does not
    // repeat it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"world", "add", "Delta", "d.example.org", "1", "--password", "hunter2"},
          std::vector<std::string>{"world", "edit", "Alpha", "--password=hunter2"}}) {
        const cli::Ran refused = wevelconf(args);
        EXPECT_EQ(refused.status, CommandExit::kUsage);
        EXPECT_NE(refused.err.find("can see the arguments"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find("hunter2"), std::string::npos) << "the password is not repeated";
        EXPECT_EQ(readFile(script_), kScript);
    }

    // A password containing a blank is refused, because a world line cannot hold it.
    const cli::Ran stored = wevelconf(
        {"world", "add", "Delta", "d.example.org", "1", "--character", "dee", "--password-stdin"}, "s3cret pw\n");
    EXPECT_EQ(stored.status, CommandExit::kRefused) << "a blank cannot stand in a world line's password";
    const cli::Ran ok = wevelconf(
        {"world", "add", "Delta", "d.example.org", "1", "--character", "dee", "--password-stdin"}, "s3cret\n");
    ASSERT_EQ(ok.status, 0) << ok.err;
    const wevel::ScriptRead read = clientReading(readFile(script_));
    // The new world is appended after the three in kScript, at index 3.
    ASSERT_EQ(read.worlds.size(), 4u);
    EXPECT_EQ(read.worlds[3].value(WorldKey::Pass), "s3cret");
    EXPECT_EQ(read.worlds[3].value(WorldKey::Character), "dee");

    // Standard input is no terminal: no question, a refusal.
    const cli::Ran asked = wevelconf({"world", "edit", "Alpha", "--ask-password"});
    EXPECT_EQ(asked.status, CommandExit::kUsage);
    EXPECT_EQ(asked.err.find("Password for"), std::string::npos) << asked.err;
    EXPECT_NE(asked.err.find("--password-stdin"), std::string::npos) << asked.err;
}

// On a terminal, --ask-password asks twice with echo off; two different
// answers save nothing.
TEST_F(Home, APasswordAskedOnTheTerminalIsNotEchoedAndIsStored)
{
    struct Case {
        const char* second;
        int status;
    };
    // The first pass repeats the same password and saves. The second gives a different answer and
    // must keep pw1.
    for (const Case c : {Case{"n3wpass", 0}, Case{"other", CommandExit::kRefused}}) {
        writeFile(script_, kScript);
        terminaltest::PtyProcess::Options options;
        options.home = home_;
        options.stdoutFile = root_ + "/out";
        options.stderrFile = root_ + "/err";
        options.args = {"world", "edit", "Alpha", "--ask-password"};
        // An empty LANGUAGE and the C.UTF-8 locale make the prompts appear in English with the
        // quotation marks the waits expect.
        options.env = {{"LANGUAGE", ""}, {"LC_ALL", "C.UTF-8"}};
        terminaltest::PtyProcess pty(WEVELCONF_PROGRAM, options);
        ASSERT_TRUE(pty.waitFor("Password for the world “Alpha”: ")) << pty.drawn();
        // The carriage return is what Enter sends on a terminal.
        pty.send("n3wpass\r");
        ASSERT_TRUE(pty.waitFor("The same password again: ")) << pty.drawn();
        pty.send(std::string(c.second) + "\r");
        const int status = pty.wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << readFile(root_ + "/err");
        // The screen never shows the password, so echo was off for both answers.
        EXPECT_EQ(pty.drawn().find("n3wpass"), std::string::npos) << "echoed: " << pty.drawn();
        const wevel::ScriptRead read = clientReading(readFile(script_));
        // Alpha is at index 1, so its password changes only if both answers matched.
        EXPECT_EQ(read.worlds[1].value(WorldKey::Pass), c.status == 0 ? "n3wpass" : "pw1");
    }
}

// ------------------------------------------------------------ hostile values

// Whatever a value holds, the script the client reads has the worlds and
// settings it had plus the one change, never a command of the value's own.
TEST_F(Home, AHostileValueNeverBecomesAClientCommand)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status; // 0: saved; else refused, nothing written
    };
    // Line breaks, and a type with both quotation marks and a blank, are refused. Other odd
    // characters are saved in a form the client reads back as the same value.
    const std::vector<Case> cases = {
        {"line feed in a name", {"world", "add", "A\n/quit", "h.example.org", "1"}, CommandExit::kRefused},
        {"carriage return in a host", {"world", "add", "A", "h\r/quit", "1"}, CommandExit::kRefused},
        {"line feed in the folder", {"set", "lcd", "/tmp\n/quit"}, CommandExit::kRefused},
        {"line break on standard input", {"world", "edit", "Alpha", "--password-stdin"}, CommandExit::kRefused},
        {"both quotation marks and a blank in a type",
         {"world", "add", "A", "h.example.org", "1", "--type", "t\"y'p e"}, CommandExit::kRefused},
        {"percent semicolon in a host", {"world", "add", "A", "h%;/quit", "1"}, 0},
        {"quotation mark in a name", {"world", "add", "A\"b", "h.example.org", "1"}, 0},
        {"quotation mark and a blank in a type", {"world", "add", "A", "h.example.org", "1", "--type", "ti\"ny mush"}, 0},
        {"backslash at the end of a host", {"world", "add", "A", "h\\", "1"}, 0},
        {"percent semicolon in the folder", {"set", "lcd", "/tmp/x%;/quit"}, 0},
    };
    for (const Case& c : cases) {
        writeFile(script_, kScript);
        // Only this case feeds standard input: a password followed by a second line.
        const std::string input = c.name == std::string("line break on standard input") ? "pw\n/quit\n" : "";
        const cli::Ran ran = wevelconf(c.args, input);
        const std::string after = readFile(script_);
        const wevel::ScriptRead read = clientReading(after);
        EXPECT_EQ(ran.status, c.status) << c.name << ": " << ran.err;
        if (c.status != 0) {
            EXPECT_EQ(after, kScript) << c.name;
            continue;
        }
        // Every line of the script the client runs is one the script had,
        // or the one line of the change.
        std::size_t newLines = 0;
        std::istringstream lines(after);
        for (std::string line; std::getline(lines, line);)
            if (kScript.find(line + "\n") == std::string::npos)
                ++newLines;
        EXPECT_LE(newLines, 1u) << c.name << ":\n" << after;
        // The client's reading does not stop early in the saved script.
        EXPECT_FALSE(read.doc.stop) << c.name;
        if (c.args[0] == "world") {
            // The added world is at index 3, and its name and host read back exactly as given.
            ASSERT_EQ(read.worlds.size(), 4u) << c.name << ":\n" << after;
            const wevel::WorldRecord& added = read.worlds[3];
            EXPECT_EQ(added.value(WorldKey::World), c.args[2]) << c.name;
            EXPECT_EQ(added.value(WorldKey::Host), c.args[3]) << c.name;
            // The type sits at argument 6, after "--type", only in the cases that pass one.
            if (c.args.size() > 6) {
                EXPECT_EQ(added.value(WorldKey::Type), c.args[6]) << c.name;
            }
        } else {
            // For the folder cases, the folder reads back exactly as given and no world is added.
            EXPECT_EQ(read.doc.settings[SettingKey::Folder], c.args[2]) << c.name;
            EXPECT_EQ(read.worlds.size(), 3u) << c.name;
        }
    }
}

// A NUL in a batch line would end the line for the client.
TEST_F(Home, ABatchIsOneSaveAndRefusesANul)
{
    writeFile(script_, kScript);
    const std::string batch = root_ + "/changes";
    // The length is given explicitly so the string keeps the NUL instead of ending there.
    writeFile(batch, std::string("set isize 6\nworld add 'Ga\0mma' g.example.org 5000\n", 47));
    const cli::Ran nul = wevelconf({"--batch", batch});
    EXPECT_EQ(nul.status, CommandExit::kRefused) << nul.err;
    EXPECT_NE(nul.err.find("NUL"), std::string::npos) << nul.err;
    EXPECT_EQ(readFile(script_), kScript);

    // Batch lines take shell-like quoting, so 'tiny mush' becomes one value, and a # line is
    // skipped.
    writeFile(batch, "# two changes\nset isize 6\nworld add \"Gamma\" g.example.org 5000 --type 'tiny mush'\n"
                     "world edit Alpha --port 4001\n");
    // Changes on the command line and in the batch are combined into a single save.
    const cli::Ran ran = wevelconf({"set", "more", "on", "--batch", batch});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const wevel::ScriptRead read = clientReading(readFile(script_));
    EXPECT_EQ(read.doc.settings[SettingKey::ISize], "6");
    EXPECT_EQ(read.doc.settings[SettingKey::More], "on");
    ASSERT_EQ(read.worlds.size(), 4u);
    EXPECT_EQ(read.worlds[3].value(WorldKey::Type), "tiny mush");
    EXPECT_EQ(read.worlds[1].value(WorldKey::Port), "4001");
    // One Save: one backup, of the script as it was before the call.
    EXPECT_EQ(readFile(script_ + ".bak"), kScript);
}

// A Save of the script and a file it loads, stopped with its journal
// written and nothing renamed (stopped here by the Save's own step hook, as
// a kill would): the command finishes it before it reads, says so on
// standard error, and lists the worlds of both files, each once.
struct StoppedSave {};

TEST_F(Home, ACommandFinishesASaveOfSeveralFilesStoppedMidway)
{
    const std::string worlds = home_ + "/worlds.wvl";
    writeFile(script_, "/addworld Alpha a.example.org 1\n/load ~/worlds.wvl\n");
    writeFile(worlds, "/addworld Beta b.example.org 2\n");
    const std::string freshScript = "/addworld Beta b.example.org 2\n/load ~/worlds.wvl\n";
    const std::string freshWorlds = "/addworld Alpha a.example.org 1\n";
    // Each file's bytes are handed to the sink the save supplies.
    const auto bytes = [](const std::string& text) {
        return [&text](const wevel::ByteSink& sink) { return sink(text); };
    };
    // The hook throws as soon as the journal is written, before anything is renamed.
    wevel::setSaveStepHook([](wevel::SaveStep step, const std::string&) {
        if (step == wevel::SaveStep::JournalWritten)
            throw StoppedSave{};
    });
    EXPECT_THROW(wevel::saveFilesTogether(
                     {wevel::FileToSave{script_, bytes(freshScript)}, wevel::FileToSave{worlds, bytes(freshWorlds)}}, {}),
                 StoppedSave);
    // The hook is cleared so the command's own save runs unhindered.
    wevel::setSaveStepHook(nullptr);
    // The script must still hold its old content, or the save went further than the journal.
    ASSERT_EQ(readFile(script_), "/addworld Alpha a.example.org 1\n/load ~/worlds.wvl\n") << "the Save went too far";

    // Even a reading command finishes the stopped save before it reads the files.
    const cli::Ran ran = wevelconf({"list"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("A Save stopped midway has been finished"), std::string::npos) << ran.err;
    EXPECT_EQ(readFile(script_), freshScript);
    EXPECT_EQ(readFile(worlds), freshWorlds);
    EXPECT_NE(ran.out.find("Beta"), std::string::npos) << ran.out;
    // Alpha is found once, as find and rfind agree, so it is listed from worlds.wvl alone.
    EXPECT_EQ(ran.out.find("Alpha"), ran.out.rfind("Alpha")) << "Alpha listed twice:\n" << ran.out;
}

} // namespace
