#pragma once

#include "CommandLine.h"
#include "EditSession.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What the parts of the command line share: how a command stops, the
// options of a call and of a change, the session read, and the output.

// The command line's own words; what the session reports is said in its
// words (SessionWords), as the other faces say it.
class CommandWords {
    Q_DECLARE_TR_FUNCTIONS(CommandWords)
};

namespace cli {

namespace Exit = CommandExit;

// A command stops: the exit status, and what to say on standard error.
struct Stop {
    int status;
    QString message;
};

// --help anywhere in a command: the program's help, and nothing else done.
struct HelpAsked {};

[[noreturn]] void stop(int status, const QString& message);
[[noreturn]] void usage(const QString& message);

std::string bytes(const QString& text);
// A value in a message, in quotation marks, its line breaks shown.
QString named(std::string_view text);
// An argument in a message, its line breaks shown.
QString arg(const std::string& text);

// The setting's name on the command line: the client's variable, and the
// folder by the command that sets it ("lcd").
std::string_view settingName(wevel::SettingKey key);
std::optional<wevel::SettingKey> settingByName(std::string_view name);
QString settingNames();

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

// Reads ~/.wevelrc into `session`, or stops.
void openSession(wevel::EditSession& session);
// Where the client stops reading, files it cannot read: said beside the
// answer, on standard error.
void sayStandingNotes(const wevel::EditSession& session);
std::optional<std::size_t> findWorld(const wevel::EditSession& session, std::string_view name);
// The world of that name, in any letter case, or stops.
std::size_t worldRow(const wevel::EditSession& session, const std::string& name);
// The world the client connects to when started without a name.
std::optional<std::size_t> startWorld(const wevel::EditSession& session);

// What a reading or a dry run prints, on standard output.
void print(const std::string& text);
// A value in a column, its line breaks shown.
QString cell(std::string_view text);
// The change has `count` words and no option, or stops with its usage.
void expectWords(const Change& c, std::size_t count, const QString& form);

// list, show, get, settings.
int runReading(const Change& c, const CallOptions& o);
// The changes of one call, as one Save.
int runChanges(const std::vector<Change>& changes, const CallOptions& o);

} // namespace cli
