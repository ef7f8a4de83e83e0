/*
 * Answers the reading commands list, show, get and settings. runReading checks the command's words
 * and options first, then reads the startup script into a session, says the standing notes on
 * standard error, and prints either a JSON object carrying a version field or text in aligned
 * columns, both through print. worldJson and optionsCell read a world's options out of its
 * UseProxy value in the same way. Passwords are printed only when showPasswords is set; otherwise
 * JSON gives hasPassword and the text shows "(hidden)" or, in list, no password column at all.
 */
#include "CommandParts.h"

#include "ByteText.h"
#include "WorldOptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

using ByteText::markLineBreaks;
using wevel::SettingKey;
using wevel::WorldKey;
using wevel::WorldRecord;

namespace cli {

namespace {

// The JSON shape's version: raised when a field changes its meaning or
// goes; a new field leaves it as it is (docs/cli-json.md).
constexpr int kJsonVersion = 1;

// A value for JSON: bytes that are not UTF-8 become U+FFFD.
QString json(std::string_view text)
{
    // The size is passed along, so a value holding a zero byte is not cut short there.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `row` must be an index into session.worlds(). The "start" field is true only for the row
// startWorld picks, the first world whose name is not a default name.
QJsonObject worldJson(const wevel::EditSession& session, std::size_t row, bool showPasswords)
{
    const WorldRecord& w = session.worlds()[row];
    // secure, direct, echo and the local address are all packed in the UseProxy value;
    // readWorldOptions splits them out.
    const wevel::WorldOptions options = wevel::readWorldOptions(w.value(WorldKey::UseProxy));
    QJsonObject o;
    o[QStringLiteral("name")] = json(w.value(WorldKey::World));
    o[QStringLiteral("type")] = json(w.value(WorldKey::Type));
    o[QStringLiteral("host")] = json(w.value(WorldKey::Host));
    o[QStringLiteral("port")] = json(w.value(WorldKey::Port));
    o[QStringLiteral("character")] = json(w.value(WorldKey::Character));
    // Given whether or not the password itself is shown, so a script can tell a world has one
    // without seeing it.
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
    // A std::optional compared with a row is false when there is no start world, so no world is
    // then marked.
    o[QStringLiteral("start")] = startWorld(session) == row;
    return o;
}

// Keys are the command-line names from settingName, so a setting with no client variable is keyed
// "lcd".
QJsonObject settingsJson(const wevel::EditSession& session)
{
    QJsonObject o;
    for (const wevel::SettingDescription& d : wevel::kSettings)
        o[json(settingName(d.key))] = json(session.settings()[d.key]);
    return o;
}

// Taken by value, so adding "version" leaves the caller's object as it was; a "version" key
// already in it would be overwritten.
void printJson(QJsonObject o)
{
    o[QStringLiteral("version")] = kJsonVersion;
    print(QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString());
}

// Rows in columns as wide as their widest cell, two blanks apart; the last
// column is not padded.
void printColumns(const std::vector<QStringList>& rows)
{
    // Rows may have different lengths: the widths grow as longer rows come. For rows {"a","bbb"}
    // and {"cc","d"} the widths are 2 and 3, and the first line is "a" padded to 4, then "bbb".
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
        // A last cell that is empty leaves the padding of the one before it at the line's end;
        // trimming removes it.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        print(bytes(line) + "\n");
    }
}

// Joined by commas without blanks, for example "secure,echo"; empty when no option is set, which
// list then shows as "-".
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

} // namespace

// The words are checked before the script is read, so a malformed command stops with kUsage even
// when the script cannot be read. Any word other than list, show and get is treated as settings.
// expectWords rejects every option left in the change, so --json and --show-passwords must already
// have been taken into `o`.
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
    // The assignment inside the test keeps the found key for the get branch below; an unknown name
    // stops with the list of all names.
    if (command == "get" && !(key = settingByName(c.words[1])))
        usage(CommandWords::tr("there is no setting %1; the settings are %2").arg(named(c.words[1]), settingNames()));
    // openSession throws Stop when the script cannot be read, so everything below works on a
    // session that was read.
    openSession(session);
    // The notes go to standard error, so what print puts on standard output stays only the answer.
    sayStandingNotes(session);

    if (command == "get") {
        const std::string& value = session.settings()[*key];
        if (o.json) {
            QJsonObject out;
            out[QStringLiteral("setting")] = json(c.words[1]);
            out[QStringLiteral("value")] = json(value);
            printJson(out);
        } else {
            // The raw bytes, not cell(), so a value's line breaks come out as real line breaks.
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
        // Stops with kRefused when no world has this name in any letter case.
        const std::size_t row = worldRow(session, c.words[1]);
        if (o.json) {
            QJsonObject out;
            out[QStringLiteral("world")] = worldJson(session, row, o.showPasswords);
            printJson(out);
            return Exit::kDone;
        }
        const WorldRecord& w = session.worlds()[row];
        // Empty when there is no password, so "(hidden)" never stands for a password that is not
        // there.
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
    QStringList header = {QString(QLatin1Char(' ')), CommandWords::tr("NAME"), CommandWords::tr("TYPE"), CommandWords::tr("HOST"),
                          CommandWords::tr("PORT"), CommandWords::tr("CHARACTER")};
    if (o.showPasswords)
        header << CommandWords::tr("PASSWORD");
    header << CommandWords::tr("FILE") << CommandWords::tr("OPTIONS") << CommandWords::tr("DEFINED IN");
    // The header row goes through printColumns with the rest, so each column is at least as wide
    // as its heading.
    rows.push_back(header);
    const std::optional<std::size_t> start = startWorld(session);
    for (std::size_t i = 0; i < session.worlds().size(); ++i) {
        const WorldRecord& w = session.worlds()[i];
        QStringList row = {start == i ? QStringLiteral("*") : QString(QLatin1Char(' ')), cell(w.value(WorldKey::World)),
                           cell(w.value(WorldKey::Type)),  cell(w.value(WorldKey::Host)),
                           cell(w.value(WorldKey::Port)),  cell(w.value(WorldKey::Character))};
        if (o.showPasswords)
            row << cell(w.value(WorldKey::Pass));
        row << cell(w.value(WorldKey::UseFile)) << optionsCell(w)
            << cell(session.fileOf(i)) + (session.isReadOnly(i) ? QLatin1Char(' ') + CommandWords::tr("(read-only)") : QString());
        // An empty cell still takes its column.
        for (qsizetype col = 1; col < row.size(); ++col)
            if (row[col].isEmpty())
                row[col] = QStringLiteral("-");
        // Only columns from 1 on get "-": column 0 keeps its blank, so rows without the start mark
        // stay aligned.
        rows.push_back(row);
    }
    printColumns(rows);
    return Exit::kDone;
}

} // namespace cli
