/*
 * Turns a call's arguments into either one reading or a list of changes. takeCallOptions first
 * removes the options that shape the whole call. The rest splits at each "--" into groups, and
 * each line of a --batch file adds one more group. parseChange turns every group into a Change of
 * words, value options and flags. A reading (list, show, get, settings) must stand alone and goes
 * to runReading; anything else goes to runChanges. runCommandLine sets up the Qt application and
 * turns HelpAsked and Stop into help text, a message and the exit status.
 */
#include "CommandLine.h"

#include "CommandParts.h"
#include "Diagnostics.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace cli;

namespace {

// Value options take "--name value" or "--name=value"; flags are whole words. Any other token of a
// change that begins with "--" and is at least three characters long is an unknown option.
const std::set<std::string> kValueOptions = {"--type", "--character", "--file",  "--after", "--before",
                                             "--host", "--port",      "--rename", "--name", "--local-address"};
const std::set<std::string> kFlagOptions = {"--secure",      "--no-secure",  "--direct", "--no-direct",
                                            "--echo",        "--no-echo",    "--first",  "--password-stdin",
                                            "--ask-password"};

// Takes the call's own options out of `args`.
CallOptions takeCallOptions(std::vector<std::string>& args)
{
    CallOptions o;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "--wait 5" and "--wait=5" both work. The first form takes the next argument, and is a
        // usage error when nothing follows.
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
        // A change's option takes the next argument whatever it is ("--character -h").
        if (kValueOptions.count(a) && i + 1 < args.size()) {
            kept.push_back(a);
            kept.push_back(args[++i]);
            continue;
        }
        // Help ends the call at once, before any other argument is checked.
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
            // --mine given twice is accepted; --mine with --theirs is not.
            if (o.side != CallOptions::Side::Ask && o.side != side)
                usage(CommandWords::tr("--mine and --theirs exclude each other"));
            o.side = side;
        } else if (const auto wait = valueOf("--wait")) {
            char* end = nullptr;
            errno = 0;
            const long seconds = std::strtol(wait->c_str(), &end, 10);
            // "5s" fails on `end`, an empty value fails on empty(), and "-1" fails the range
            // check.
            if (wait->empty() || *end != '\0' || errno != 0 || seconds < 0 || seconds > 86400)
                usage(CommandWords::tr("--wait takes a number of seconds from 0 to 86400, not %1").arg(arg(*wait)));
            o.waitSeconds = seconds;
        } else if (const auto batch = valueOf("--batch"))
            o.batch = *batch;
        else
            kept.push_back(a);
    }
    // Batch lines never pass through here, so a call option such as --dry-run written in a batch
    // line is an unknown option there.
    args = std::move(kept);
    return o;
}

// A password typed as an argument is seen by every user of the machine
// (ps, /proc): it is never taken, whatever the command.
void refusePasswordArgument(const std::string& a)
{
    // "--password-stdin" matches neither the exact words nor their "=" forms, so it passes. Both
    // the command's arguments and every batch line are checked.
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
        // A token shorter than three characters, or not beginning with "--", is a word, so "-" and
        // "-5" are words.
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            c.words.push_back(a);
            continue;
        }
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        // A repeated value option keeps its last value.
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
    // The file is opened only for a name other than "-".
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
    // A text ending in '\n' yields no empty last line. Blank lines still count, so messages name
    // the line as an editor numbers it.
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
            // Inside double quotes a backslash takes the next character, so "a\"b" gives a"b.
            // Inside single quotes it is kept, so 'a\b' gives a\b.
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

const std::set<std::string> kReadings = {"list", "show", "get", "settings"};

int run(std::vector<std::string> args)
{
    // The call options are taken out first, from anywhere among the arguments.
    const CallOptions o = takeCallOptions(args);
    for (const std::string& a : args)
        refusePasswordArgument(a);
    // "world add a h 1 -- world remove b" gives two groups.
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
    // Empty groups go, so a leading, trailing or doubled "--" does no harm.
    std::erase_if(groups, [](const std::vector<std::string>& g) { return g.empty(); });
    if (groups.empty())
        usage(CommandWords::tr("no command given"));

    std::vector<Change> changes;
    for (const std::vector<std::string>& g : groups)
        changes.push_back(parseChange(g));
    // A group made only of options is refused.
    for (const Change& c : changes)
        if (c.words.empty())
            usage(CommandWords::tr("options without a command"));
    // A reading is allowed only first and only alone; any later reading in the list is refused as
    // well.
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
    // A null word is no command word. Besides the command words, "--batch" and "--batch=FILE"
    // count, as a batch may come with no command word before it.
    static const std::set<std::string> words = {"list", "show", "get", "settings", "set", "world"};
    // A batch of changes alone names no command word first.
    return word && (words.count(word) > 0 || std::strcmp(word, "--batch") == 0 || std::strncmp(word, "--batch=", 8) == 0);
}

int runCommandLine(int argc, char** argv, const char* help)
{
    // The Qt application is made before the translations are installed, and so before any message
    // is worded.
    QCoreApplication app(argc, argv);
    installTranslations(app);
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        const int status = run(std::move(args));
        // A failed write of standard output, such as a full disk or a closed pipe, turns the exit
        // status into a failure.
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
        // Standard output is flushed before the message, so what the command printed comes before
        // it.
        std::fflush(stdout);
        wevel::say(bytes(s.message));
        // The help hint follows usage errors only.
        if (s.status == Exit::kUsage && !wevel::outputsShareOnePipe())
            std::fputs(bytes(CommandWords::tr("Try 'wevelconf --help' for more information.") + QLatin1Char('\n')).c_str(),
                       stderr);
        return s.status;
    }
}
