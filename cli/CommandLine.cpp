#include "CommandLine.h"

#include "AtomicFile.h"
#include "ByteText.h"
#include "ClientChannel.h"
#include "Diagnostics.h"
#include "EditSession.h"
#include "SaveLock.h"
#include "SaveReview.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"
#include "SessionWords.h"
#include "Translations.h"
#include "WordedQuestions.h"
#include "WorldLineCheck.h"
#include "WorldLink.h"
#include "WorldOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::SettingKey;
using wevel::WorldKey;
using wevel::WorldRecord;
namespace Exit = CommandExit;

// The command line's own words; what the session reports is said in its
// words (SessionWords), as the other faces say it.
class CommandWords {
    Q_DECLARE_TR_FUNCTIONS(CommandWords)
};

// Outside any namespace, as Q_INIT_RESOURCE asks.
static void initCommandResources()
{
    Q_INIT_RESOURCE(clitemplate);
}

namespace {

// The JSON shape's version: raised when a field changes its meaning or
// goes; a new field leaves it as it is.
constexpr int kJsonVersion = 1;

// A command stops: the exit status, and what to say on standard error.
struct Stop {
    int status;
    QString message;
};

[[noreturn]] void stop(int status, const QString& message)
{
    throw Stop{status, message};
}

// --help anywhere in a command: the program's help, and nothing else done.
struct HelpAsked {};

[[noreturn]] void usage(const QString& message)
{
    stop(Exit::kUsage, message);
}

std::string bytes(const QString& text)
{
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QString named(std::string_view text)
{
    return SessionWords::tr("“%1”").arg(markLineBreaks(toDisplay(text)));
}

// The setting's name on the command line: the client's variable, and the
// folder by the command that sets it.
std::string_view settingName(SettingKey key)
{
    const wevel::SettingDescription& d = wevel::settingDescription(key);
    return d.variable.empty() ? std::string_view("lcd") : d.variable;
}

std::optional<SettingKey> settingByName(std::string_view name)
{
    for (const wevel::SettingDescription& d : wevel::kSettings)
        if (settingName(d.key) == name)
            return d.key;
    return std::nullopt;
}

QString settingNames()
{
    QStringList names;
    for (const wevel::SettingDescription& d : wevel::kSettings)
        names << QString::fromLatin1(settingName(d.key).data(), static_cast<qsizetype>(settingName(d.key).size()));
    return names.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- Parsing

// The options that hold for the whole call, wherever they stand.
struct CallOptions {
    bool json = false;
    bool showPasswords = false;
    bool dryRun = false;
    bool clientCommands = false;
    std::optional<long> waitSeconds;
    enum class Side { Ask, Mine, Theirs } side = Side::Ask;
    std::optional<std::string> batch;
};

// One change (or one reading): its words and its own options.
struct Change {
    std::vector<std::string> words;
    std::map<std::string, std::string> values; // "--host" -> "h"
    std::set<std::string> flags;               // "--secure"
    bool has(const std::string& flag) const { return flags.count(flag) > 0; }
    std::optional<std::string> value(const std::string& option) const
    {
        const auto it = values.find(option);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
};

const std::set<std::string> kValueOptions = {"--type", "--character", "--file",  "--after", "--before",
                                             "--host", "--port",      "--rename", "--name", "--local-address"};
const std::set<std::string> kFlagOptions = {"--secure",      "--no-secure",  "--direct", "--no-direct",
                                            "--echo",        "--no-echo",    "--first",  "--password-stdin",
                                            "--ask-password"};

QString arg(const std::string& text)
{
    return markLineBreaks(toDisplay(text));
}

// Takes the call's own options out of `args`.
CallOptions takeCallOptions(std::vector<std::string>& args)
{
    CallOptions o;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto valueOf = [&](const std::string& name) -> std::optional<std::string> {
            if (a == name) {
                if (i + 1 >= args.size())
                    usage(CommandWords::tr("the option %1 needs a value").arg(arg(name)));
                return args[++i];
            }
            if (a.rfind(name + "=", 0) == 0)
                return a.substr(name.size() + 1);
            return std::nullopt;
        };
        if (a == "--help" || a == "-h")
            throw HelpAsked{};
        if (a == "--json")
            o.json = true;
        else if (a == "--show-passwords")
            o.showPasswords = true;
        else if (a == "--dry-run")
            o.dryRun = true;
        else if (a == "--client-commands")
            o.clientCommands = true;
        else if (a == "--mine" || a == "--theirs") {
            const auto side = a == "--mine" ? CallOptions::Side::Mine : CallOptions::Side::Theirs;
            if (o.side != CallOptions::Side::Ask && o.side != side)
                usage(CommandWords::tr("--mine and --theirs exclude each other"));
            o.side = side;
        } else if (const auto wait = valueOf("--wait")) {
            char* end = nullptr;
            errno = 0;
            const long seconds = std::strtol(wait->c_str(), &end, 10);
            if (wait->empty() || *end != '\0' || errno != 0 || seconds < 0 || seconds > 86400)
                usage(CommandWords::tr("--wait takes a number of seconds from 0 to 86400, not %1").arg(arg(*wait)));
            o.waitSeconds = seconds;
        } else if (const auto batch = valueOf("--batch"))
            o.batch = *batch;
        else
            kept.push_back(a);
    }
    args = std::move(kept);
    return o;
}

// A password typed as an argument is seen by every user of the machine
// (ps, /proc): it is never taken, whatever the command.
void refusePasswordArgument(const std::string& a)
{
    if (a == "--password" || a.rfind("--password=", 0) == 0 || a == "--pass" || a.rfind("--pass=", 0) == 0)
        stop(Exit::kUsage, CommandWords::tr("a password is never taken as an argument: other users of this "
                                            "computer can see the arguments of a program. Give it on "
                                            "standard input with --password-stdin, or type it with "
                                            "--ask-password."));
}

// The words of a change and its options, in any order.
Change parseChange(const std::vector<std::string>& tokens)
{
    Change c;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& a = tokens[i];
        refusePasswordArgument(a);
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            c.words.push_back(a);
            continue;
        }
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (kValueOptions.count(name)) {
            if (eq != std::string::npos)
                c.values[name] = a.substr(eq + 1);
            else if (i + 1 < tokens.size())
                c.values[name] = tokens[++i];
            else
                usage(CommandWords::tr("the option %1 needs a value").arg(arg(name)));
        } else if (kFlagOptions.count(a)) {
            c.flags.insert(a);
        } else {
            usage(CommandWords::tr("unknown option %1").arg(arg(a)));
        }
    }
    return c;
}

// The lines of a batch file, split into words as a shell splits them:
// blanks separate words, '…' and "…" hold them together, a backslash takes
// the next character as it is. Blank lines and lines beginning with '#' are
// passed over.
std::vector<std::vector<std::string>> batchLines(const std::string& file)
{
    QFile f(QString::fromLocal8Bit(file.c_str()));
    std::string text;
    if (file == "-") {
        char buffer[4096];
        for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                stop(Exit::kFailed, CommandWords::tr("cannot read the batch from standard input: %1")
                                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
            text.append(buffer, static_cast<std::size_t>(n));
        }
    } else {
        if (!f.open(QIODevice::ReadOnly))
            stop(Exit::kFailed, CommandWords::tr("cannot read the batch file %1: %2").arg(arg(file), f.errorString()));
        const QByteArray all = f.readAll();
        text.assign(all.constData(), static_cast<std::size_t>(all.size()));
    }
    std::vector<std::vector<std::string>> lines;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // The client ends a line at a NUL: a value holding one would be cut
        // short there, and what follows it read as more of the line.
        if (line.find('\0') != std::string::npos)
            stop(Exit::kRefused, CommandWords::tr("line %1 of the batch file holds a NUL byte, which ends a line "
                                                  "for the client: nothing was changed")
                                     .arg(lineNumber));
        std::vector<std::string> words;
        std::string word;
        bool inWord = false;
        char quote = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
                else if (c == '\\' && quote == '"' && i + 1 < line.size())
                    word.push_back(line[++i]);
                else
                    word.push_back(c);
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (inWord)
                    words.push_back(std::move(word));
                word.clear();
                inWord = false;
            } else if (c == '#' && !inWord) {
                break;
            } else if (c == '\'' || c == '"') {
                quote = c;
                inWord = true;
            } else if (c == '\\' && i + 1 < line.size()) {
                word.push_back(line[++i]);
                inWord = true;
            } else {
                word.push_back(c);
                inWord = true;
            }
        }
        if (quote)
            usage(CommandWords::tr("line %1 of the batch file ends inside quotation marks").arg(lineNumber));
        if (inWord)
            words.push_back(std::move(word));
        if (!words.empty())
            lines.push_back(std::move(words));
    }
    return lines;
}

// ---------------------------------------------------------------- Reading

std::string templateText()
{
    initCommandResources();
    QFile file(QStringLiteral(":/cli/template.wevelrc"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = file.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

void openSession(wevel::EditSession& session)
{
    session.setTemplate(templateText());
    if (const auto problem = session.openScript(wevel::expandTilde("~/.wevelrc"))) {
        // Unlike a window, a command cannot show the starting values and
        // let the user decide: it stops.
        const QString why = problem->blockedBy.empty() ? toDisplay(problem->error.message)
                                                       : CommandWords::tr("%1 is %2, not a script")
                                                             .arg(toDisplay(session.scriptPath()),
                                                                  QString::fromLatin1(problem->blockedBy.c_str()));
        stop(Exit::kFailed, CommandWords::tr("cannot read the startup script: %1").arg(why));
    }
}

// Where the client stops reading, files it cannot read: said beside the
// answer, on standard error.
void sayStandingNotes(const wevel::EditSession& session)
{
    const QString notes = SessionWords::standingMessage(session.document());
    for (const QString& line : notes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        wevel::say(bytes(line));
}

std::optional<std::size_t> findWorld(const wevel::EditSession& session, std::string_view name)
{
    const std::vector<WorldRecord>& worlds = session.worlds();
    // The client holds one world per name, in any letter case.
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (wevel::equalsIgnoreCase(worlds[i].value(WorldKey::World), name))
            return i;
    return std::nullopt;
}

std::size_t worldRow(const wevel::EditSession& session, const std::string& name)
{
    if (const auto row = findWorld(session, name))
        return *row;
    stop(Exit::kRefused, CommandWords::tr("there is no world %1 in ~/.wevelrc").arg(named(name)));
}

// The world the client connects to when started without a name.
std::optional<std::size_t> startWorld(const wevel::EditSession& session)
{
    const std::vector<WorldRecord>& worlds = session.worlds();
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (!wevel::isDefaultWorldName(worlds[i].value(WorldKey::World)))
            return i;
    return std::nullopt;
}

// A value for JSON: bytes that are not UTF-8 become U+FFFD.
QString json(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject worldJson(const wevel::EditSession& session, std::size_t row, bool showPasswords)
{
    const WorldRecord& w = session.worlds()[row];
    const wevel::WorldOptions options = wevel::readWorldOptions(w.value(WorldKey::UseProxy));
    QJsonObject o;
    o[QStringLiteral("name")] = json(w.value(WorldKey::World));
    o[QStringLiteral("type")] = json(w.value(WorldKey::Type));
    o[QStringLiteral("host")] = json(w.value(WorldKey::Host));
    o[QStringLiteral("port")] = json(w.value(WorldKey::Port));
    o[QStringLiteral("character")] = json(w.value(WorldKey::Character));
    o[QStringLiteral("hasPassword")] = !w.value(WorldKey::Pass).empty();
    if (showPasswords)
        o[QStringLiteral("password")] = json(w.value(WorldKey::Pass));
    o[QStringLiteral("file")] = json(w.value(WorldKey::UseFile));
    o[QStringLiteral("secure")] = options.secure;
    o[QStringLiteral("direct")] = options.direct;
    o[QStringLiteral("echo")] = options.echo;
    o[QStringLiteral("localAddress")] = json(options.localAddress);
    o[QStringLiteral("definedIn")] = json(session.fileOf(row));
    o[QStringLiteral("readOnly")] = session.isReadOnly(row);
    o[QStringLiteral("start")] = startWorld(session) == row;
    return o;
}

QJsonObject settingsJson(const wevel::EditSession& session)
{
    QJsonObject o;
    for (const wevel::SettingDescription& d : wevel::kSettings)
        o[json(settingName(d.key))] = json(session.settings()[d.key]);
    return o;
}

// What a reading or a dry run prints. Under the client's /quote -dexec,
// where standard output and error are one pipe, the client sends every
// line that is no command to the game: each line is then a command that
// shows it to the player instead.
void print(const std::string& text)
{
    static const bool forTheClient = wevel::outputsShareOnePipe();
    if (!forTheClient) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    std::string lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines += "/echo -- " + text.substr(at, end - at) + "\n";
        at = end + 1;
    }
    std::fwrite(lines.data(), 1, lines.size(), stdout);
}

void printJson(QJsonObject o)
{
    o[QStringLiteral("version")] = kJsonVersion;
    print(QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString());
}

// Rows in columns as wide as their widest cell, two blanks apart; the last
// column is not padded.
void printColumns(const std::vector<QStringList>& rows)
{
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (static_cast<std::size_t>(i) >= widths.size())
                widths.push_back(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 == row.size() ? row[i] : row[i].leftJustified(widths[i] + 2);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        print(bytes(line) + "\n");
    }
}

QString cell(std::string_view text)
{
    return markLineBreaks(toDisplay(text));
}

QString optionsCell(const WorldRecord& w)
{
    const wevel::WorldOptions options = wevel::readWorldOptions(w.value(WorldKey::UseProxy));
    QStringList words;
    if (options.secure)
        words << CommandWords::tr("secure");
    if (options.direct)
        words << CommandWords::tr("direct");
    if (options.echo)
        words << CommandWords::tr("echo");
    if (!options.localAddress.empty())
        words << CommandWords::tr("from %1").arg(cell(options.localAddress));
    return words.join(QLatin1Char(','));
}

void expectWords(const Change& c, std::size_t count, const QString& form)
{
    if (c.words.size() != count)
        usage(CommandWords::tr("usage: wevelconf %1").arg(form));
    if (!c.values.empty() || !c.flags.empty())
        usage(CommandWords::tr("unknown option %1")
                  .arg(arg(c.values.empty() ? *c.flags.begin() : c.values.begin()->first)));
}

int runReading(const Change& c, const CallOptions& o)
{
    wevel::EditSession session;
    const std::string& command = c.words[0];
    if (command == "list")
        expectWords(c, 1, QStringLiteral("list [--json] [--show-passwords]"));
    else if (command == "show")
        expectWords(c, 2, QStringLiteral("show WORLD [--json] [--show-passwords]"));
    else if (command == "get")
        expectWords(c, 2, QStringLiteral("get SETTING [--json]"));
    else
        expectWords(c, 1, QStringLiteral("settings [--json]"));
    std::optional<SettingKey> key;
    if (command == "get" && !(key = settingByName(c.words[1])))
        usage(CommandWords::tr("there is no setting %1; the settings are %2").arg(named(c.words[1]), settingNames()));
    openSession(session);
    sayStandingNotes(session);

    if (command == "get") {
        const std::string& value = session.settings()[*key];
        if (o.json) {
            QJsonObject out;
            out[QStringLiteral("setting")] = json(c.words[1]);
            out[QStringLiteral("value")] = json(value);
            printJson(out);
        } else {
            print(value + "\n");
        }
        return Exit::kDone;
    }
    if (command == "settings") {
        if (o.json) {
            QJsonObject out;
            out[QStringLiteral("settings")] = settingsJson(session);
            printJson(out);
            return Exit::kDone;
        }
        std::vector<QStringList> rows;
        for (const wevel::SettingDescription& d : wevel::kSettings)
            rows.push_back({json(settingName(d.key)), cell(session.settings()[d.key])});
        printColumns(rows);
        return Exit::kDone;
    }
    if (command == "show") {
        const std::size_t row = worldRow(session, c.words[1]);
        if (o.json) {
            QJsonObject out;
            out[QStringLiteral("world")] = worldJson(session, row, o.showPasswords);
            printJson(out);
            return Exit::kDone;
        }
        const WorldRecord& w = session.worlds()[row];
        const QString hidden = w.value(WorldKey::Pass).empty() ? QString() : CommandWords::tr("(hidden)");
        std::vector<QStringList> rows = {
            {CommandWords::tr("name"), cell(w.value(WorldKey::World))},
            {CommandWords::tr("type"), cell(w.value(WorldKey::Type))},
            {CommandWords::tr("host"), cell(w.value(WorldKey::Host))},
            {CommandWords::tr("port"), cell(w.value(WorldKey::Port))},
            {CommandWords::tr("character"), cell(w.value(WorldKey::Character))},
            {CommandWords::tr("password"), o.showPasswords ? cell(w.value(WorldKey::Pass)) : hidden},
            {CommandWords::tr("file"), cell(w.value(WorldKey::UseFile))},
            {CommandWords::tr("options"), optionsCell(w)},
            {CommandWords::tr("defined in"), cell(session.fileOf(row))
                                                 + (session.isReadOnly(row) ? QLatin1Char(' ') + CommandWords::tr("(read-only)")
                                                                            : QString())},
            {CommandWords::tr("start"), startWorld(session) == row ? CommandWords::tr("yes") : CommandWords::tr("no")}};
        printColumns(rows);
        return Exit::kDone;
    }
    // list
    if (o.json) {
        QJsonArray worlds;
        for (std::size_t i = 0; i < session.worlds().size(); ++i)
            worlds.append(worldJson(session, i, o.showPasswords));
        QJsonObject out;
        out[QStringLiteral("worlds")] = worlds;
        printJson(out);
        return Exit::kDone;
    }
    std::vector<QStringList> rows;
    // The mark's column is one wide even with no start world, so that the
    // names always begin at the fourth column.
    QStringList header = {QStringLiteral(" "), CommandWords::tr("NAME"), CommandWords::tr("TYPE"), CommandWords::tr("HOST"),
                          CommandWords::tr("PORT"), CommandWords::tr("CHARACTER")};
    if (o.showPasswords)
        header << CommandWords::tr("PASSWORD");
    header << CommandWords::tr("FILE") << CommandWords::tr("OPTIONS") << CommandWords::tr("DEFINED IN");
    rows.push_back(header);
    const std::optional<std::size_t> start = startWorld(session);
    for (std::size_t i = 0; i < session.worlds().size(); ++i) {
        const WorldRecord& w = session.worlds()[i];
        QStringList row = {start == i ? QStringLiteral("*") : QStringLiteral(" "), cell(w.value(WorldKey::World)),
                           cell(w.value(WorldKey::Type)),  cell(w.value(WorldKey::Host)),
                           cell(w.value(WorldKey::Port)),  cell(w.value(WorldKey::Character))};
        if (o.showPasswords)
            row << cell(w.value(WorldKey::Pass));
        row << cell(w.value(WorldKey::UseFile)) << optionsCell(w)
            << cell(session.fileOf(i)) + (session.isReadOnly(i) ? QStringLiteral(" (ro)") : QString());
        // An empty cell still takes its column.
        for (qsizetype col = 1; col < row.size(); ++col)
            if (row[col].isEmpty())
                row[col] = QStringLiteral("-");
        rows.push_back(row);
    }
    printColumns(rows);
    return Exit::kDone;
}

// ---------------------------------------------------------------- Passwords

// Everything on standard input, less one line end: what `printf '%s\n'`
// or a password manager hands over.
std::string passwordFromStdin()
{
    std::string text;
    char buffer[1024];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            stop(Exit::kFailed, CommandWords::tr("cannot read the password from standard input: %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// Reads a line from the terminal on standard input, not echoed. The prompt
// goes to the terminal itself, as standard error may be a file.
std::string readHidden(const QString& prompt)
{
    termios before{};
    const bool hide = ::tcgetattr(STDIN_FILENO, &before) == 0;
    // Echo goes off before the prompt shows: keys typed as soon as it shows
    // are not echoed either.
    if (hide) {
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const std::string shown = bytes(prompt);
    const int tty = ::open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    const int to = tty >= 0 ? tty : STDERR_FILENO;
    for (std::size_t done = 0; done < shown.size();) {
        const ssize_t n = ::write(to, shown.data() + done, shown.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (tty >= 0)
        ::close(tty);
    std::string line;
    char ch = 0;
    for (ssize_t n; (n = ::read(STDIN_FILENO, &ch, 1)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || ch == '\n')
            break;
        line.push_back(ch);
    }
    if (hide)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
    return line;
}

std::string askedPassword(const std::string& world)
{
    // Never a question where no one can answer it: a script's standard
    // input is no person.
    if (::isatty(STDIN_FILENO) != 1)
        stop(Exit::kUsage, CommandWords::tr("--ask-password needs a terminal on standard input to ask on; "
                                            "give the password with --password-stdin instead"));
    const std::string first = readHidden(CommandWords::tr("Password for the world %1: ").arg(named(world)));
    const std::string again = readHidden(CommandWords::tr("The same password again: "));
    if (first != again)
        stop(Exit::kRefused, QCoreApplication::translate("WorldEditor",
                                                         "The two passwords differ. Type the same password in "
                                                         "both fields."));
    return first;
}

// ---------------------------------------------------------------- Changing

struct PasswordSource {
    bool stdinTaken = false;
    std::optional<std::string> password(const Change& c, const std::string& world)
    {
        if (c.has("--password-stdin") && c.has("--ask-password"))
            usage(CommandWords::tr("--password-stdin and --ask-password exclude each other"));
        if (c.has("--password-stdin")) {
            if (stdinTaken)
                usage(CommandWords::tr("only one change of a call can read its password from standard input"));
            stdinTaken = true;
            return passwordFromStdin();
        }
        if (c.has("--ask-password"))
            return askedPassword(world);
        return std::nullopt;
    }
};

void allowOnly(const Change& c, std::initializer_list<const char*> allowed, const QString& form)
{
    const auto allowedHas = [&](const std::string& option) {
        return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return option == a; });
    };
    for (const auto& [option, value] : c.values)
        if (!allowedHas(option))
            usage(CommandWords::tr("%1 does not go with this command; usage: wevelconf %2").arg(arg(option), form));
    for (const std::string& flag : c.flags)
        if (!allowedHas(flag))
            usage(CommandWords::tr("%1 does not go with this command; usage: wevelconf %2").arg(arg(flag), form));
}

// The options of a world, changed where the change says so.
wevel::WorldOptions changedOptions(wevel::WorldOptions options, const Change& c)
{
    const auto turn = [&](bool& on, const char* yes, const char* no) {
        if (c.has(yes) && c.has(no))
            usage(CommandWords::tr("%1 and %2 exclude each other").arg(QLatin1String(yes), QLatin1String(no)));
        if (c.has(yes))
            on = true;
        if (c.has(no))
            on = false;
    };
    turn(options.secure, "--secure", "--no-secure");
    turn(options.direct, "--direct", "--no-direct");
    turn(options.echo, "--echo", "--no-echo");
    if (const auto address = c.value("--local-address"))
        options.localAddress = *address;
    return options;
}

// Checked as a world editor checks its fields before OK.
void checkWorld(const WorldRecord& world, const wevel::WorldOptions& options)
{
    wevel::WorldOptions address;
    address.localAddress = options.localAddress;
    std::optional<std::string> problem = wevel::worldOptionsProblem(address, {});
    if (!problem)
        problem = wevel::worldOptionsProblem({}, world.value(WorldKey::UseFile));
    if (!problem)
        problem = wevel::worldEntryProblem(world);
    if (problem)
        stop(Exit::kRefused, markLineBreaks(QString::fromStdString(*problem)));
}

void refuseTakenName(const wevel::EditSession& session, const std::string& name, std::optional<std::size_t> self)
{
    const auto row = findWorld(session, name);
    if (row && row != self)
        stop(Exit::kRefused, CommandWords::tr("there is already a world %1: the client keeps one world per name, "
                                              "in any letter case")
                                 .arg(named(session.worlds()[*row].value(WorldKey::World))));
}

void refuseReadOnly(const wevel::EditSession& session, std::size_t row)
{
    if (session.isReadOnly(row))
        stop(Exit::kRefused, CommandWords::tr("the world %1 is defined in %2, which you cannot change")
                                 .arg(named(session.worlds()[row].value(WorldKey::World)), cell(session.fileOf(row))));
}

const QString kAddForm = QStringLiteral(
    "world add NAME HOST PORT [--type T] [--character C] [--password-stdin|--ask-password] [--secure] "
    "[--direct] [--echo] [--local-address A] [--file F] [--after WORLD | --first]");
const QString kEditForm = QStringLiteral(
    "world edit NAME [--host H] [--port P] [--type T] [--character C] [--password-stdin|--ask-password] "
    "[--[no-]secure] [--[no-]direct] [--[no-]echo] [--local-address A] [--file F] [--rename NEW]");

void worldAdd(wevel::EditSession& session, const Change& c, PasswordSource& passwords)
{
    allowOnly(c, {"--type", "--character", "--password-stdin", "--ask-password", "--secure", "--direct", "--echo",
                  "--local-address", "--file", "--after", "--first", "--name"},
              kAddForm);
    std::string name, host, port;
    bool linkSecure = false;
    if (c.words.size() == 3 && wevel::readWorldLink(c.words[2])) {
        const wevel::WorldLink link = *wevel::readWorldLink(c.words[2]);
        host = link.host;
        port = link.port;
        linkSecure = link.secure;
        if (const auto given = c.value("--name")) {
            name = *given;
        } else {
            // The host's name, or one made from it that no world has.
            name = wevel::worldNameFromHost(host);
            if (findWorld(session, name))
                name = session.unusedWorldName(name);
        }
    } else {
        if (c.words.size() != 5 || c.value("--name"))
            usage(CommandWords::tr("usage: wevelconf %1").arg(kAddForm));
        name = c.words[2];
        host = c.words[3];
        port = c.words[4];
    }
    if (c.has("--first") && c.value("--after"))
        usage(CommandWords::tr("--after and --first exclude each other"));
    refuseTakenName(session, name, std::nullopt);
    const std::string password = passwords.password(c, name).value_or(std::string());
    const WorldRecord entered = wevel::makeEditorWorld(c.value("--type").value_or(""), name,
                                                       c.value("--character").value_or(""), password, host, port);
    wevel::WorldOptions options = changedOptions({}, c);
    options.secure = options.secure || linkSecure;
    const WorldRecord world = wevel::editedWorld(std::nullopt, {}, entered, options, c.value("--file").value_or(""));
    checkWorld(world, options);
    std::size_t row = session.worlds().size();
    if (c.has("--first"))
        row = 0;
    else if (const auto after = c.value("--after"))
        row = session.rowForNewWorldAfter(worldRow(session, *after));
    session.addWorld(row, world);
}

void worldEdit(wevel::EditSession& session, const Change& c, PasswordSource& passwords)
{
    allowOnly(c, {"--type", "--character", "--password-stdin", "--ask-password", "--secure", "--no-secure", "--direct",
                  "--no-direct", "--echo", "--no-echo", "--local-address", "--file", "--host", "--port", "--rename"},
              kEditForm);
    if (c.words.size() != 3)
        usage(CommandWords::tr("usage: wevelconf %1").arg(kEditForm));
    const std::size_t row = worldRow(session, c.words[2]);
    refuseReadOnly(session, row);
    const WorldRecord base = session.worlds()[row];
    const wevel::WorldOptions baseOptions = wevel::readWorldOptions(base.value(WorldKey::UseProxy));
    const std::string name = c.value("--rename").value_or(std::string(base.value(WorldKey::World)));
    refuseTakenName(session, name, row);
    const std::optional<std::string> password = passwords.password(c, name);
    const auto field = [&](const char* option, WorldKey key) {
        return c.value(option).value_or(std::string(base.value(key)));
    };
    const WorldRecord entered = wevel::makeEditorWorld(
        field("--type", WorldKey::Type), name, field("--character", WorldKey::Character),
        password.value_or(std::string(base.value(WorldKey::Pass))), field("--host", WorldKey::Host),
        field("--port", WorldKey::Port));
    const wevel::WorldOptions options = changedOptions(baseOptions, c);
    const WorldRecord world =
        wevel::editedWorld(base, baseOptions, entered, options, field("--file", WorldKey::UseFile));
    checkWorld(world, options);
    if (!(world == base))
        session.editWorld(row, world);
}

void worldRemove(wevel::EditSession& session, const Change& c)
{
    expectWords(c, 3, QStringLiteral("world remove NAME"));
    const std::size_t row = worldRow(session, c.words[2]);
    refuseReadOnly(session, row);
    session.deleteWorld(row);
}

void worldMove(wevel::EditSession& session, const Change& c)
{
    const QString form = QStringLiteral("world move NAME --before OTHER | --after OTHER");
    allowOnly(c, {"--before", "--after"}, form);
    const auto before = c.value("--before");
    const auto after = c.value("--after");
    if (c.words.size() != 3 || before.has_value() == after.has_value())
        usage(CommandWords::tr("usage: wevelconf %1").arg(form));
    const std::size_t from = worldRow(session, c.words[2]);
    const std::size_t other = worldRow(session, before ? *before : *after);
    refuseReadOnly(session, from);
    if (from == other)
        return;
    // Where the world ends, counted in the list without it.
    std::size_t to = other + (after ? 1 : 0);
    if (from < to)
        --to;
    if (to == from)
        return;
    if (!session.canMove(from, to))
        stop(Exit::kRefused, CommandWords::tr("the world %1 cannot pass the worlds of a file you cannot change")
                                 .arg(named(c.words[2])));
    session.moveWorld(from, to, wevel::SessionStep::Origin::Drag);
}

void worldDuplicate(wevel::EditSession& session, const Change& c)
{
    expectWords(c, 4, QStringLiteral("world duplicate NAME NEW"));
    const std::size_t row = worldRow(session, c.words[2]);
    refuseTakenName(session, c.words[3], std::nullopt);
    WorldRecord copy = session.duplicateOf(row);
    copy.set(WorldKey::World, c.words[3]);
    checkWorld(copy, wevel::readWorldOptions(copy.value(WorldKey::UseProxy)));
    session.addWorld(session.rowForNewWorldAfter(row), copy, wevel::SessionStep::Origin::Duplicate);
}

void setSetting(wevel::EditSession& session, const Change& c)
{
    expectWords(c, 3, QStringLiteral("set SETTING VALUE"));
    const auto key = settingByName(c.words[1]);
    if (!key)
        usage(CommandWords::tr("there is no setting %1; the settings are %2").arg(named(c.words[1]), settingNames()));
    const wevel::SettingDescription& d = wevel::settingDescription(*key);
    std::string value = c.words[2];
    if (d.kind != wevel::SettingKind::Folder) {
        // The client's values, in the form a Save writes them.
        const std::optional<std::string> taken = wevel::settingValue(d, value);
        if (!taken) {
            QString which;
            switch (d.kind) {
            case wevel::SettingKind::OnOff: which = CommandWords::tr("on or off (or 1 or 0)"); break;
            case wevel::SettingKind::Number: which = CommandWords::tr("a whole number from 1"); break;
            default: {
                QStringList values;
                for (std::string_view v : d.values)
                    values << json(v);
                which = values.join(QStringLiteral(", "));
            }
            }
            stop(Exit::kRefused, CommandWords::tr("the client does not take %1 for %2: it takes %3")
                                     .arg(named(value), SessionWords::settingTitle(*key), which));
        }
        value = *taken;
    } else if (wevel::holdsLineBreak(value)) {
        // Said here as a Save would say it, before anything else is done.
        stop(Exit::kRefused, CommandWords::tr("%1 cannot contain a line break: it would start a command of its own "
                                              "in ~/.wevelrc")
                                 .arg(SessionWords::settingTitle(*key)));
    }
    session.setSetting(*key, value);
}

void applyChange(wevel::EditSession& session, const Change& c, PasswordSource& passwords)
{
    const std::string& command = c.words[0];
    if (command == "set")
        return setSetting(session, c);
    if (command != "world" || c.words.size() < 2)
        usage(CommandWords::tr("%1 is not a change; the changes are set and world add, edit, remove, move and "
                               "duplicate")
                  .arg(named(command)));
    const std::string& what = c.words[1];
    if (what == "add")
        return worldAdd(session, c, passwords);
    if (what == "edit")
        return worldEdit(session, c, passwords);
    if (what == "remove")
        return worldRemove(session, c);
    if (what == "move")
        return worldMove(session, c);
    if (what == "duplicate")
        return worldDuplicate(session, c);
    usage(CommandWords::tr("unknown world command %1; the world commands are add, edit, remove, move and duplicate")
              .arg(named(what)));
}

// ---------------------------------------------------------------- Saving

// A Save's questions, with no one to put them to: every question stops the
// Save (nothing is written then), and is said, with the exit status of its
// kind. A conflict is decided by --mine or --theirs when given.
class CommandQuestions : public WordedQuestions {
public:
    CommandQuestions(std::string path, CallOptions::Side side) : WordedQuestions(std::move(path)), side_(side) {}

    int ask(const SessionWords::Question& question) override
    {
        asked_ = question;
        return -1;
    }
    bool replaceReadOnly(const wevel::SaveFindings& found) override
    {
        status_ = Exit::kNotWritten;
        return WordedQuestions::replaceReadOnly(found);
    }
    bool breakLinks(const wevel::SaveFindings& found) override
    {
        status_ = Exit::kNotWritten;
        return WordedQuestions::breakLinks(found);
    }
    bool saveWithoutBackup(const wevel::SaveFindings& found) override
    {
        status_ = Exit::kNotWritten;
        return WordedQuestions::saveWithoutBackup(found);
    }
    PartialAnswer partialVersion(const wevel::VersionOnDisk& version) override
    {
        status_ = Exit::kConflict;
        return WordedQuestions::partialVersion(version);
    }
    ConflictAnswer conflicts(const std::vector<wevel::MergeConflict>& conflicts) override
    {
        if (side_ == CallOptions::Side::Mine)
            return ConflictAnswer::KeepMine;
        if (side_ == CallOptions::Side::Theirs)
            return ConflictAnswer::KeepTheirs;
        status_ = Exit::kConflict;
        return WordedQuestions::conflicts(conflicts);
    }
    bool saveWithEarlyStop(const wevel::ScriptDocument& theirs) override
    {
        status_ = Exit::kConflict;
        return WordedQuestions::saveWithEarlyStop(theirs);
    }
    bool saveUnlocked(const wevel::FileError& error) override
    {
        status_ = Exit::kNoLock;
        return WordedQuestions::saveUnlocked(error);
    }
    bool saveWithoutAttributes(const wevel::FileError& error) override
    {
        status_ = Exit::kNotWritten;
        return WordedQuestions::saveWithoutAttributes(error);
    }
    bool keepWaitingForLock() override
    {
        // Said once, so that whoever runs the command knows why it waits.
        if (!waitSaid_)
            wevel::say(bytes(SessionWords::waitingForLock(scriptPath())));
        waitSaid_ = true;
        return true;
    }
    bool ending() const override { return false; }

    const std::optional<SessionWords::Question>& asked() const { return asked_; }
    int status() const { return status_; }

private:
    CallOptions::Side side_;
    std::optional<SessionWords::Question> asked_;
    int status_ = Exit::kNotWritten;
    bool waitSaid_ = false;
};

int statusOf(const wevel::SaveReport& report)
{
    using Outcome = wevel::SaveReport::Outcome;
    switch (report.outcome) {
    case Outcome::Saved: return Exit::kDone;
    case Outcome::LineBreak:
    case Outcome::FolderJoinsNextLine:
    case Outcome::FolderBeginsWithBlank:
    case Outcome::FolderEndsWithBlank: return Exit::kRefused;
    case Outcome::NotWritten:
        if (report.error && (report.error->code == EWOULDBLOCK || report.error->code == ECANCELED))
            return Exit::kNoLock;
        return Exit::kNotWritten;
    case Outcome::Ended: return Exit::kFailed;
    default: return Exit::kNotWritten;
    }
}

int save(wevel::EditSession& session, const CallOptions& o)
{
    if (o.waitSeconds)
        wevel::setSaveLockWait(std::chrono::seconds(*o.waitSeconds));
    CommandQuestions questions(session.scriptPath(), o.side);
    const wevel::SaveReport report = wevel::saveSession(session, questions);
    using Outcome = wevel::SaveReport::Outcome;
    if (report.outcome == Outcome::WentBack && questions.asked()) {
        const SessionWords::Question& q = *questions.asked();
        QString text = q.title + QLatin1String(": ") + q.text;
        if (questions.status() == Exit::kConflict && !q.details.isEmpty())
            text += QLatin1Char(' ') + q.details.section(QStringLiteral("\n\n"), 0, 0);
        wevel::say(bytes(text));
        wevel::say(bytes(questions.status() == Exit::kConflict
                             ? CommandWords::tr("nothing was changed; run the command again with --mine to keep "
                                                "your changes there, or --theirs to keep the other program's")
                             : CommandWords::tr("nothing was changed")));
        return questions.status();
    }
    if (report.outcome != Outcome::Saved) {
        wevel::say(bytes(SessionWords::saveReport(report, session.scriptPath())));
        return statusOf(report);
    }
    if (o.clientCommands)
        return wevel::tellClient(report.announced, "~/.wevelrc", [] { return 0; });
    return Exit::kDone;
}

int runChanges(const std::vector<Change>& changes, const CallOptions& o)
{
    wevel::EditSession session;
    openSession(session);
    PasswordSource passwords;
    for (const Change& c : changes)
        applyChange(session, c, passwords);
    if (o.dryRun) {
        const std::optional<std::string> made =
            session.scriptMissing() ? std::optional<std::string>(session.templateText()) : std::nullopt;
        print(unifiedDiff(wevel::reviewSave(session.document(), session.settings(), session.worlds(), made),
                          o.showPasswords));
        return Exit::kDone;
    }
    if (session.isClean()) {
        // Nothing to save: the script stays as it is.
        if (o.clientCommands)
            return wevel::tellClient(session.settings(), "~/.wevelrc", [] { return 0; });
        return Exit::kDone;
    }
    return save(session, o);
}

const std::set<std::string> kReadings = {"list", "show", "get", "settings"};

int run(std::vector<std::string> args)
{
    const CallOptions o = takeCallOptions(args);
    for (const std::string& a : args)
        refusePasswordArgument(a);
    std::vector<std::vector<std::string>> groups(1);
    for (const std::string& a : args) {
        if (a == "--")
            groups.emplace_back();
        else
            groups.back().push_back(a);
    }
    if (o.batch) {
        // Standard input holds one thing: the batch or a password.
        if (*o.batch == "-" && std::find(args.begin(), args.end(), "--password-stdin") != args.end())
            usage(CommandWords::tr("--batch - and --password-stdin both read standard input"));
        for (std::vector<std::string>& line : batchLines(*o.batch)) {
            if (*o.batch == "-" && std::find(line.begin(), line.end(), "--password-stdin") != line.end())
                usage(CommandWords::tr("--batch - and --password-stdin both read standard input"));
            groups.push_back(std::move(line));
        }
    }
    std::erase_if(groups, [](const std::vector<std::string>& g) { return g.empty(); });
    if (groups.empty())
        usage(CommandWords::tr("no command given"));

    std::vector<Change> changes;
    for (const std::vector<std::string>& g : groups)
        changes.push_back(parseChange(g));
    for (const Change& c : changes)
        if (c.words.empty())
            usage(CommandWords::tr("options without a command"));
    if (kReadings.count(changes.front().words[0])) {
        if (changes.size() > 1)
            usage(CommandWords::tr("a reading command stands alone, without other commands"));
        return runReading(changes.front(), o);
    }
    for (const Change& c : changes)
        if (kReadings.count(c.words[0]))
            usage(CommandWords::tr("a reading command stands alone, without other commands"));
    return runChanges(changes, o);
}

} // namespace

bool isCommandWord(const char* word)
{
    static const std::set<std::string> words = {"list", "show", "get", "settings", "set", "world"};
    // A batch of changes alone names no command word first.
    return word && (words.count(word) > 0 || std::strcmp(word, "--batch") == 0 || std::strncmp(word, "--batch=", 8) == 0);
}

namespace {

// A line of the diff with the password of a world line it holds hidden.
std::string withoutPassword(std::string line)
{
    const wevel::CommandReading r = wevel::readCommand(line);
    if (r.kind != wevel::CommandReading::Kind::World)
        return line;
    constexpr std::string_view kHidden = "********";
    const char* begin = line.data();
    if (!r.password.empty() && r.password.data() >= begin && r.password.data() + r.password.size() <= begin + line.size())
        return line.replace(static_cast<std::size_t>(r.password.data() - begin), r.password.size(), kHidden);
    if (r.saved && !r.saved->value(WorldKey::Pass).empty()) {
        const std::string_view pass = r.saved->value(WorldKey::Pass);
        if (const std::size_t at = line.find("\"" + std::string(pass) + "\""); at != std::string::npos)
            return line.replace(at + 1, pass.size(), kHidden);
        // Written with escapes: the whole line stands for it.
        return "/test addworld(" + std::string(kHidden) + ")";
    }
    return line;
}

} // namespace

std::string unifiedDiff(const std::vector<wevel::FileReview>& reviews, bool showPasswords)
{
    std::string out;
    for (const wevel::FileReview& r : reviews) {
        out += "--- " + (r.created ? std::string("/dev/null") : r.file) + "\n";
        out += "+++ " + r.file + "\n";
        for (const wevel::DiffHunk& h : r.hunks) {
            std::size_t oldStart = 0, newStart = 0, oldCount = 0, newCount = 0;
            std::size_t oldBefore = 0, newBefore = 0; // the last line numbers seen, for an empty side
            for (const wevel::DiffLine& l : h.lines) {
                if (l.oldNumber) {
                    if (!oldStart)
                        oldStart = l.oldNumber;
                    ++oldCount;
                    oldBefore = l.oldNumber;
                }
                if (l.newNumber) {
                    if (!newStart)
                        newStart = l.newNumber;
                    ++newCount;
                    newBefore = l.newNumber;
                }
            }
            (void)oldBefore;
            (void)newBefore;
            // An empty side names the line before it, as diff does.
            if (!oldCount && !h.lines.empty())
                oldStart = h.lines.front().newNumber ? h.lines.front().newNumber - 1 : 0;
            if (!newCount && !h.lines.empty())
                newStart = h.lines.front().oldNumber ? h.lines.front().oldNumber - 1 : 0;
            out += "@@ -" + std::to_string(oldStart) + "," + std::to_string(oldCount) + " +" + std::to_string(newStart)
                   + "," + std::to_string(newCount) + " @@\n";
            for (const wevel::DiffLine& l : h.lines) {
                out += l.kind == wevel::DiffLine::Kind::Kept    ? ' '
                       : l.kind == wevel::DiffLine::Kind::Added ? '+'
                                                                : '-';
                out += (showPasswords ? l.text : withoutPassword(l.text)) + "\n";
            }
        }
    }
    return out;
}

int runCommandLine(int argc, char** argv, const char* help)
{
    QCoreApplication app(argc, argv);
    installTranslations(app);
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        const int status = run(std::move(args));
        if (std::fflush(stdout) != 0) {
            wevel::say(bytes(CommandWords::tr("cannot write to standard output: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
            return Exit::kFailed;
        }
        return status;
    } catch (const HelpAsked&) {
        std::fputs(help, stdout);
        return std::fflush(stdout) == 0 ? Exit::kDone : Exit::kFailed;
    } catch (const Stop& s) {
        std::fflush(stdout);
        wevel::say(bytes(s.message));
        if (s.status == Exit::kUsage && !wevel::outputsShareOnePipe())
            std::fputs(bytes(CommandWords::tr("Try 'wevelconf --help' for more information.") + QLatin1Char('\n')).c_str(),
                       stderr);
        return s.status;
    }
}
