/*
 * Applies a call's changes, which are settings and world add, edit, remove, move and duplicate, to
 * one edit session. It then either prints the diff a Save would make, or saves through the same
 * Save the window uses. runChanges opens the session and passes each change through applyChange in
 * order, sharing one PasswordSource so that only one change reads standard input. Each change
 * checks its options, refuses what the world editor would refuse and stops the whole call there,
 * so a later Save never runs. Saving puts its questions to CommandQuestions, which answers none of
 * them but keeps the question and an exit status so that save can report both.
 */
#include "CommandParts.h"

#include "AtomicFile.h"
#include "ByteText.h"
#include "ClientChannel.h"
#include "Diagnostics.h"
#include "SaveLock.h"
#include "SaveReview.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"
#include "SessionWords.h"
#include "WordedQuestions.h"
#include "WorldLineCheck.h"
#include "WorldLink.h"
#include "WorldOptions.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using ByteText::markLineBreaks;
using wevel::SettingKey;
using wevel::WorldKey;
using wevel::WorldRecord;

namespace cli {

namespace {

// ---------------------------------------------------------------- Passwords

// Everything on standard input, less one line end: what `printf '%s\n'`
// or a password manager hands over.
std::string passwordFromStdin()
{
    std::string text;
    char buffer[1024];
    // Reads to the end of input, retrying a read cut short by a signal; any other read error stops
    // the call as failed.
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            stop(Exit::kFailed, CommandWords::tr("cannot read the password from standard input: %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // Only one trailing "\n" goes, then one "\r": "pw\r\n" gives "pw", but "pw\n\n" keeps "pw\n".
    // An empty input gives an empty password.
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
    // When standard input is no terminal, tcgetattr fails and the line is read with the terminal
    // settings untouched.
    const bool hide = ::tcgetattr(STDIN_FILENO, &before) == 0;
    // Echo goes off before the prompt shows: keys typed as soon as it shows
    // are not echoed either.
    if (hide) {
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the newline, so the next prompt or message starts on a line of its
        // own while the typed characters stay hidden.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const std::string shown = bytes(prompt);
    // Without a controlling terminal the open fails and the prompt goes to standard error.
    const int tty = ::open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    const int to = tty >= 0 ? tty : STDERR_FILENO;
    // Writes until the whole prompt is out. A failed write leaves the prompt short, but the line
    // is still read.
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
    // One byte at a time, so nothing past the newline is taken from standard input. The newline is
    // not kept, and a '\r' before it would be.
    for (ssize_t n; (n = ::read(STDIN_FILENO, &ch, 1)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || ch == '\n')
            break;
        line.push_back(ch);
    }
    // The saved settings come back even when the read ended on an error or at end of input.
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
    // Asked twice, and the answers must match. The mismatch message is worded in the world
    // editor's translation context, so it reads as the window's own.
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
    // Shared by all the changes of one call: standard input can be read to its end only once.
    bool stdinTaken = false;
    // Returns nullopt when neither option is given. worldEdit then keeps the stored password, and
    // worldAdd uses an empty one.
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

// Every value option and flag of the change must be in `allowed`. The first one that is not
// becomes a usage error quoting the command's form.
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
    // The yes option sets the option on and the no option sets it off. With neither, the value
    // from `options` stays, so editing a secure world with --no-direct leaves it secure. Giving
    // both is a usage error.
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
    // A value given as "--local-address=" is empty and so clears the address.
    if (const auto address = c.value("--local-address"))
        options.localAddress = *address;
    return options;
}

// Checked as a world editor checks its fields before OK.
void checkWorld(const WorldRecord& world, const wevel::WorldOptions& options)
{
    // Three checks in turn, and only the first problem found is said: the local address alone,
    // then the world's use file alone, then the whole entry.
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

// The forms quoted by usage errors of world add and world edit.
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
    // Two forms. The first is a single link word, read by readWorldLink into host, port and
    // secure, with an optional --name. The second is NAME HOST PORT.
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
            // A name made from the host that a world already has is replaced by one no world has.
            if (findWorld(session, name))
                name = session.unusedWorldName(name);
        }
    } else {
        // --name goes only with the link form: the three-word form names the world itself.
        if (c.words.size() != 5 || c.value("--name"))
            usage(CommandWords::tr("usage: wevelconf %1").arg(kAddForm));
        name = c.words[2];
        host = c.words[3];
        port = c.words[4];
    }
    // Checked before the name and the password, so a call that will fail never asks for a
    // password.
    if (c.has("--first") && c.value("--after"))
        usage(CommandWords::tr("--after and --first exclude each other"));
    refuseTakenName(session, name, std::nullopt);
    const std::string password = passwords.password(c, name).value_or(std::string());
    const WorldRecord entered = wevel::makeEditorWorld(c.value("--type").value_or(""), name,
                                                       c.value("--character").value_or(""), password, host, port);
    wevel::WorldOptions options = changedOptions({}, c);
    // Either --secure or a secure link turns it on; nothing in world add turns it off.
    options.secure = options.secure || linkSecure;
    const WorldRecord world = wevel::editedWorld(std::nullopt, {}, entered, options, c.value("--file").value_or(""));
    checkWorld(world, options);
    // The end of the list unless --first gives row 0 or --after puts the world where
    // rowForNewWorldAfter says.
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
    // Exactly one word after "world edit": the world's current name.
    if (c.words.size() != 3)
        usage(CommandWords::tr("usage: wevelconf %1").arg(kEditForm));
    const std::size_t row = worldRow(session, c.words[2]);
    refuseReadOnly(session, row);
    const WorldRecord base = session.worlds()[row];
    // The stored options are read back from the world's UseProxy field, so options the call does
    // not name keep their values.
    const wevel::WorldOptions baseOptions = wevel::readWorldOptions(base.value(WorldKey::UseProxy));
    const std::string name = c.value("--rename").value_or(std::string(base.value(WorldKey::World)));
    refuseTakenName(session, name, row);
    const std::optional<std::string> password = passwords.password(c, name);
    // The option's value when given, otherwise the world's stored value.
    const auto field = [&](const char* option, WorldKey key) {
        return c.value(option).value_or(std::string(base.value(key)));
    };
    // Without a password option the stored password is kept.
    const WorldRecord entered = wevel::makeEditorWorld(
        field("--type", WorldKey::Type), name, field("--character", WorldKey::Character),
        password.value_or(std::string(base.value(WorldKey::Pass))), field("--host", WorldKey::Host),
        field("--port", WorldKey::Port));
    const wevel::WorldOptions options = changedOptions(baseOptions, c);
    const WorldRecord world =
        wevel::editedWorld(base, baseOptions, entered, options, field("--file", WorldKey::UseFile));
    checkWorld(world, options);
    // An edit that changes nothing calls no editWorld, so no step is recorded for it.
    if (!(world == base))
        session.editWorld(row, world);
}

void worldRemove(wevel::EditSession& session, const Change& c)
{
    // Exactly "world remove NAME": extra words are a usage error.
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
    // Exactly one of --before and --after.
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
    // "Move B --before C" in A B C D gives to 2, then 1, the row B already holds: nothing to do.
    if (to == from)
        return;
    if (!session.canMove(from, to))
        stop(Exit::kRefused, CommandWords::tr("the world %1 cannot pass the worlds of a file you cannot change")
                                 .arg(named(c.words[2])));
    // Recorded as the window records a drag.
    session.moveWorld(from, to, wevel::SessionStep::Origin::Drag);
}

void worldDuplicate(wevel::EditSession& session, const Change& c)
{
    // There is no read-only check: the original stays as it is, and only the copy is added.
    expectWords(c, 4, QStringLiteral("world duplicate NAME NEW"));
    const std::size_t row = worldRow(session, c.words[2]);
    refuseTakenName(session, c.words[3], std::nullopt);
    WorldRecord copy = session.duplicateOf(row);
    copy.set(WorldKey::World, c.words[3]);
    // The copy is checked with the options it carries in its UseProxy field, as a new world would
    // be.
    checkWorld(copy, wevel::readWorldOptions(copy.value(WorldKey::UseProxy)));
    session.addWorld(session.rowForNewWorldAfter(row), copy, wevel::SessionStep::Origin::Duplicate);
}

void setSetting(wevel::EditSession& session, const Change& c)
{
    // words[1] is the setting's name and words[2] its value.
    expectWords(c, 3, QStringLiteral("set SETTING VALUE"));
    const auto key = settingByName(c.words[1]);
    if (!key)
        usage(CommandWords::tr("there is no setting %1; the settings are %2").arg(named(c.words[1]), settingNames()));
    const wevel::SettingDescription& d = wevel::settingDescription(*key);
    std::string value = c.words[2];
    // Any kind but a folder is taken in the form settingValue returns, which is the form a Save
    // writes.
    if (d.kind != wevel::SettingKind::Folder) {
        // The client's values, in the form a Save writes them.
        const std::optional<std::string> taken = wevel::settingValue(d, value);
        if (!taken) {
            QString which;
            // Names what the setting takes. On/off and number settings have a fixed text; other
            // kinds list the setting's own values.
            switch (d.kind) {
            case wevel::SettingKind::OnOff: which = CommandWords::tr("on or off (or 1 or 0)"); break;
            case wevel::SettingKind::Number: which = CommandWords::tr("a whole number from 1"); break;
            default: {
                QStringList values;
                for (std::string_view v : d.values)
                    values << QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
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
    // The setting is set before the folder check, which only warns.
    session.setSetting(*key, value);
    // The client changes to the folder at every start and complains each
    // time it is not there: worth a word, as the window's field says it,
    // though the user may be about to create it, so the change stands.
    if (d.kind == wevel::SettingKind::Folder && !value.empty() && !wevel::isBlank(value.front())) {
        const std::string path = wevel::expandTilde(value);
        const std::string full = path.front() == '/' ? path : wevel::expandTilde("~/" + path);
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            wevel::say(bytes(QCoreApplication::translate("FolderField",
                                                         "The folder %1 does not exist: the client will complain "
                                                         "about it at every start. Create it, or choose another.")
                                 .arg(markLineBreaks(ByteText::toDisplay(value)))));
    }
}

void applyChange(wevel::EditSession& session, const Change& c, PasswordSource& passwords)
{
    // run refuses changes without words, so words[0] is there.
    const std::string& command = c.words[0];
    if (command == "set")
        return setSetting(session, c);
    // "world" alone, or any word other than set and world, is no change.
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
    // `side` comes from --mine or --theirs, or Ask when neither was given.
    CommandQuestions(std::string path, CallOptions::Side side) : WordedQuestions(std::move(path)), side_(side) {}

    // Answers no question: it keeps the question, and save reads it back after a Save that went
    // back.
    int ask(const SessionWords::Question& question) override
    {
        asked_ = question;
        return -1;
    }
    bool replaceReadOnly(const wevel::SaveFindings& found) override
    {
        // Each question below sets the status the call ends with before the base class handles it,
        // so the status follows the last question put.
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
        // With --mine or --theirs a conflict is decided here without a question, and the status is
        // untouched.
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
    PasswordAnswer passwordsReadable(const std::vector<std::string>& files) override
    {
        // Sets no status, so it stays kNotWritten unless an earlier question set another. save
        // uses the files for its chmod advice.
        readable_ = files;
        return WordedQuestions::passwordsReadable(files);
    }
    bool keepWaitingForLock() override
    {
        // Said once, so that whoever runs the command knows why it waits.
        if (!waitSaid_)
            wevel::say(bytes(SessionWords::waitingForLock(scriptPath())));
        waitSaid_ = true;
        // Always keeps waiting; how long is up to the save lock's wait, which save sets from
        // --wait.
        return true;
    }
    bool ending() const override { return false; }

    const std::optional<SessionWords::Question>& asked() const { return asked_; }
    int status() const { return status_; }
    // The files the Save would have given passwords that others may read.
    const std::vector<std::string>& readable() const { return readable_; }

private:
    CallOptions::Side side_;
    std::vector<std::string> readable_;
    std::optional<SessionWords::Question> asked_;
    // The status when no question set one.
    int status_ = Exit::kNotWritten;
    bool waitSaid_ = false;
};

int statusOf(const wevel::SaveReport& report)
{
    using Outcome = wevel::SaveReport::Outcome;
    // The four refusal outcomes come from values the script cannot hold as they stand. A
    // NotWritten whose error code is EWOULDBLOCK or ECANCELED counts as a lock not got.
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
    // Only with --wait; otherwise the save lock keeps its default wait.
    if (o.waitSeconds)
        wevel::setSaveLockWait(std::chrono::seconds(*o.waitSeconds));
    CommandQuestions questions(session.scriptPath(), o.side);
    const wevel::SaveReport report = wevel::saveSession(session, questions);
    using Outcome = wevel::SaveReport::Outcome;
    // The Save went back at a question: nothing was written.
    if (report.outcome == Outcome::WentBack && questions.asked()) {
        const SessionWords::Question& q = *questions.asked();
        // With the title "Passwords in a file others can read?", the character at title.size() is
        // the ':' just added, and removing it gives "…read? This Save writes…".
        QString text = q.title + QLatin1String(": ") + q.text;
        // "Passwords in a file others can read? This Save writes…": a
        // title that asks needs no colon after its question mark.
        if (q.title.endsWith(QLatin1Char('?')))
            text.remove(q.title.size(), 1);
        if (questions.status() == Exit::kConflict && !q.details.isEmpty())
            text += QLatin1Char(' ') + q.details.section(QString(2, QLatin1Char('\n')), 0, 0);
        wevel::say(bytes(text));
        QString after = CommandWords::tr("nothing was changed");
        // Advice follows the question's kind: a rerun with --mine or --theirs for a conflict, or a
        // chmod for password files others can read.
        if (questions.status() == Exit::kConflict) {
            after = CommandWords::tr("nothing was changed; run the command again with --mine to keep your changes "
                                     "there, or --theirs to keep the other program's");
        } else if (!questions.readable().empty()) {
            // The one way on a command has: the user makes the file theirs alone.
            QStringList files;
            for (const std::string& file : questions.readable())
                files << ByteText::toDisplay(file);
            after = CommandWords::tr("nothing was changed; make the file readable by you alone (chmod go-rwx %1) "
                                     "and run the command again")
                        .arg(files.join(QLatin1Char(' ')));
        }
        wevel::say(bytes(after));
        return questions.status();
    }
    // Any other outcome but Saved is reported as the Save words it, with the status statusOf
    // chooses.
    if (report.outcome != Outcome::Saved) {
        wevel::say(bytes(SessionWords::saveReport(report, session.scriptPath())));
        return statusOf(report);
    }
    // After a Save, the client is told what the Save announced.
    if (o.clientCommands)
        return wevel::tellClient(report.announced, "~/.wevelrc", [] { return 0; });
    return Exit::kDone;
}

} // namespace

int runChanges(const std::vector<Change>& changes, const CallOptions& o)
{
    // Every change is applied before any save, so a change that stops the call leaves the script
    // as it was.
    wevel::EditSession session;
    openSession(session);
    PasswordSource passwords;
    for (const Change& c : changes)
        applyChange(session, c, passwords);
    // A dry run prints the diff from the session as it stands and writes nothing. A missing script
    // is shown as the template text a Save would create.
    if (o.dryRun) {
        const std::optional<std::string> made =
            session.scriptMissing() ? std::optional<std::string>(session.templateText()) : std::nullopt;
        print(unifiedDiff(wevel::reviewSave(session.document(), session.settings(), session.worlds(), made),
                          o.showPasswords));
        return Exit::kDone;
    }
    // No save is needed, but --client-commands still tells the client the current settings.
    if (session.isClean()) {
        // Nothing to save: the script stays as it is.
        if (o.clientCommands)
            return wevel::tellClient(session.settings(), "~/.wevelrc", [] { return 0; });
        return Exit::kDone;
    }
    return save(session, o);
}

} // namespace cli
