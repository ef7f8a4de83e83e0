#include "CommandParts.h"

#include "AtomicFile.h"
#include "ByteText.h"
#include "Diagnostics.h"
#include "ScriptReader.h"
#include "SessionWords.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::SettingKey;
using wevel::WorldKey;
using wevel::WorldRecord;

// Outside any namespace, as Q_INIT_RESOURCE asks.
static void initCommandResources()
{
    Q_INIT_RESOURCE(clitemplate);
}

namespace cli {

namespace {

// The template a new script is made from, built into the program.
std::string templateText()
{
    initCommandResources();
    QFile file(QStringLiteral(":/cli/template.wevelrc"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = file.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

void stop(int status, const QString& message)
{
    throw Stop{status, message};
}

void usage(const QString& message)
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

QString arg(const std::string& text)
{
    return markLineBreaks(toDisplay(text));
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

QString cell(std::string_view text)
{
    return markLineBreaks(toDisplay(text));
}

void expectWords(const Change& c, std::size_t count, const QString& form)
{
    if (c.words.size() != count)
        usage(CommandWords::tr("usage: wevelconf %1").arg(form));
    if (!c.values.empty() || !c.flags.empty())
        usage(CommandWords::tr("unknown option %1")
                  .arg(arg(c.values.empty() ? *c.flags.begin() : c.values.begin()->first)));
}

} // namespace cli
