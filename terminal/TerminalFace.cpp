#include "TerminalFace.h"

#include "ClientChannel.h"
#include "Diagnostics.h"
#include "EditSession.h"
#include "HelpScreen.h"
#include "QuestionScreen.h"
#include "SaveQuestionScreens.h"
#include "SessionWords.h"
#include "Terminal.h"
#include "TerminalText.h"
#include "UnsavedChanges.h"
#include "WorldEditorForm.h"
#include "WorldListScreen.h"
#include "WorldNameCheck.h"

#include <QFile>
#include <QStringList>

#include <clocale>
#include <sys/stat.h>
#include <unistd.h>

using wevel::SettingKey;
using wevel::WorldKey;
using wevel::WorldRecord;

namespace {

QString reviewCounts(std::size_t removed, std::size_t added)
{
    const int r = static_cast<int>(removed);
    const int a = static_cast<int>(added);
    const QString removedText = r == 1 ? QCoreApplication::translate("SaveReviewDialog", "1 line removed")
                                       : QCoreApplication::translate("SaveReviewDialog", "%n lines removed", nullptr, r);
    const QString addedText = a == 1 ? QCoreApplication::translate("SaveReviewDialog", "1 line added")
                                     : QCoreApplication::translate("SaveReviewDialog", "%n lines added", nullptr, a);
    if (r == 0)
        return addedText;
    if (a == 0)
        return removedText;
    return QCoreApplication::translate("SaveReviewDialog", "%1, %2", "lines removed, lines added")
        .arg(removedText, addedText);
}

// What a Save would change, as the window's review shows it: each file with
// its counts, then its lines marked "-" (removed) and "+" (added) among a
// few kept ones.
QString reviewText(const std::vector<wevel::FileReview>& reviews)
{
    if (reviews.empty())
        return QCoreApplication::translate(
            "SaveReviewDialog",
            "Save would change nothing: ~/.wevelrc and the files it loads would stay exactly as they are.");
    QStringList lines;
    for (const wevel::FileReview& review : reviews) {
        if (!lines.isEmpty())
            lines << QString();
        const QString file = term::shown(review.file);
        lines << (review.created ? QCoreApplication::translate("SaveReviewDialog", "%1 (a new file): %2")
                                       .arg(file, reviewCounts(0, review.added))
                                 : QStringLiteral("%1: %2").arg(file, reviewCounts(review.removed, review.added)));
        for (std::size_t h = 0; h < review.hunks.size(); ++h) {
            if (h > 0)
                lines << QStringLiteral("  \u2026");
            for (const wevel::DiffLine& line : review.hunks[h].lines) {
                const QChar sign = line.kind == wevel::DiffLine::Kind::Removed ? QLatin1Char('-')
                                   : line.kind == wevel::DiffLine::Kind::Added ? QLatin1Char('+')
                                                                               : QLatin1Char(' ');
                lines << sign + QLatin1Char(' ') + term::shown(line.text, line.text.size());
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Outside any namespace, as Q_INIT_RESOURCE asks.
static void initTerminalResources()
{
    Q_INIT_RESOURCE(terminal);
}

namespace {

// The template a new script is made from, built into the program.
std::string templateText()
{
    initTerminalResources();
    QFile file(QStringLiteral(":/terminal/template.wevelrc"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

class Face {
public:
    Face(Terminal& terminal)
        : terminal_(terminal), questions_(terminal, wevel::expandTilde("~/.wevelrc")), screen_(terminal, session_)
    {
    }
    int run();
    // The editing, until Save, Cancel or the end of the tool.
    int edit();
    // After a Save: the settings to tell the client.
    const std::optional<wevel::ScriptSettings>& announced() const { return announced_; }
    // What a Save has to say beside the Save's lines: files holding
    // passwords others could read, worlds the client cannot connect to.
    const QString& passwordNote() const { return passwordNote_; }

private:
    void open();
    // Changes kept when wevelconf was last ended without Save or Cancel:
    // offered with the review of what they change.
    void offerKept();
    // What becomes of the file of kept changes as the tool ends.
    void dropKept();
    void keepUnsaved();
    QString standingNotes() const;
    QString folderWarning() const;
    void editWorld(WorldEditorForm::Mode mode);
    // Whether the user still wants to quit; may Save first.
    enum class Quit { Stay, Discard, Save };
    Quit askToQuit();
    // 0 when saved, -1 when the user goes on editing, else the exit status.
    int save();
    std::optional<int> endedStatus() const
    {
        if (const int s = Terminal::endingSignal())
            return 128 + s;
        return std::nullopt;
    }

    Terminal& terminal_;
    wevel::EditSession session_;
    SaveQuestionScreens questions_;
    WorldListScreen screen_;
    QString status_;
    QString openNote_;
    std::function<bool()> statusStands_;
    std::optional<wevel::ScriptSettings> announced_;
    // The user left kept changes for later (or they could not be used): this
    // session leaves their file alone.
    bool keptForLater_ = false;
    QString passwordNote_;
};

void Face::open()
{
    session_.setTemplate(templateText());
    const std::string script = wevel::expandTilde("~/.wevelrc");
    // A Save of several files that was stopped midway is finished before
    // anything is read; then what killed Saves left beside the files goes.
    const QString finished = SessionWords::interruptedSave(wevel::finishInterruptedSave(script));
    const auto problem = session_.openScript(script);
    if (const wevel::FileResult error = session_.removeLeftovers())
        wevel::say(error->message);
    if (problem)
        openNote_ = SessionWords::openProblem(*problem, session_.scriptPath());
    else if (!finished.isEmpty())
        openNote_ = finished;
    else if (session_.scriptMissing())
        openNote_ = TerminalWords::tr("~/.wevelrc does not exist yet: these are the client's defaults, and Save "
                                      "will create it, readable by you alone.");
    else
        openNote_.clear();
    screen_.refresh();
    offerKept();
}

void Face::offerKept()
{
    const wevel::KeptChanges kept = wevel::findUnsavedChanges(session_.scriptPath());
    if (kept.state == wevel::KeptChanges::State::None)
        return;
    const auto note = [this](const QString& text) {
        keptForLater_ = true;
        openNote_ = openNote_.isEmpty() ? text : openNote_ + QLatin1Char(' ') + text;
    };
    if (kept.state == wevel::KeptChanges::State::Unreadable)
        return note(SessionWords::keptUnreadable(kept));
    if (const auto misfit = wevel::changesMisfit(session_, kept.changes))
        return note(SessionWords::keptMisfit(kept.changes, *misfit, session_.scriptPath()));
    QuestionScreen question(terminal_, SessionWords::keptTitle(),
                            SessionWords::keptOffer(kept.changes, session_.scriptPath()) + QString(2, QLatin1Char('\n'))
                                + reviewText(wevel::reviewUnsavedChanges(session_, kept.changes)),
                            SessionWords::keptAnswers(), 2);
    switch (question.ask()) {
    case 0:
        wevel::applyUnsavedChanges(session_, kept.changes);
        screen_.refresh();
        status_ = SessionWords::keptRecovered(kept.changes);
        statusStands_ = [this, before = session_.changeCount()] { return session_.changeCount() == before; };
        break;
    case 1:
        dropKept();
        break;
    default:
        keptForLater_ = true;
        break;
    }
}

void Face::dropKept()
{
    if (keptForLater_)
        return;
    if (const wevel::FileResult error = wevel::dropUnsavedChanges(session_.scriptPath()))
        wevel::say(error->message);
}

void Face::keepUnsaved()
{
    if (const wevel::FileResult error = wevel::keepUnsavedChanges(session_, keptForLater_))
        wevel::say("cannot keep the unsaved changes: " + error->message);
}

QString Face::standingNotes() const
{
    QString notes = SessionWords::standingMessage(session_.document()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // So are the triggers the matching style chosen would break.
    if (const QString patterns = SessionWords::refusedPatterns(session_.document(), session_.settings()[SettingKey::Matching]);
        !patterns.isEmpty())
        notes += (notes.isEmpty() ? QString() : QString(QLatin1Char(' '))) + patterns;
    // Worlds the client cannot connect to are said while they stand.
    if (const QString refused = SessionWords::refusedWorlds(session_.worlds()); !refused.isEmpty())
        notes += (notes.isEmpty() ? QString() : QString(QLatin1Char(' '))) + refused;
    return notes;
}

QString Face::folderWarning() const
{
    const std::string& typed = session_.settings()[SettingKey::Folder];
    if (typed.empty())
        return {};
    if (typed.front() == ' ' || typed.front() == '\t') {
        const std::size_t first = typed.find_first_not_of(" \t");
        return QCoreApplication::translate("FolderField",
                                           "The folder begins with a space, which the client skips: it would look "
                                           "for %1 instead. Remove the space.")
            .arg(term::shown(first == std::string::npos ? std::string_view() : std::string_view(typed).substr(first)));
    }
    const std::string path = wevel::expandTilde(typed);
    struct stat st {};
    const std::string full = path.front() == '/' ? path : wevel::expandTilde("~/" + path);
    if (::stat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QCoreApplication::translate("FolderField",
                                           "The folder %1 does not exist: the client will complain about it at every "
                                           "start. Create it, or choose another.")
            .arg(term::shown(typed));
    return {};
}

void Face::editWorld(WorldEditorForm::Mode mode)
{
    const std::optional<std::size_t> selected = screen_.selectedRow();
    if (mode != WorldEditorForm::Mode::Add && !selected)
        return;
    WorldRecord start;
    if (mode == WorldEditorForm::Mode::Edit)
        start = session_.worlds()[*selected];
    if (mode == WorldEditorForm::Mode::Duplicate) {
        // A copy of its values under a name of its own, as a world of the script.
        start = session_.duplicateOf(*selected);
    }
    const int self = mode == WorldEditorForm::Mode::Edit ? static_cast<int>(*selected) : -1;
    std::optional<WorldRecord> result;
    // The list never holds two worlds the client holds as one: a name
    // another world has, in any letter case, replaces that world, or the
    // form comes back for another name.
    for (;;) {
        WorldEditorForm form(terminal_, mode, start);
        form.setNameCheck(
            [this, self](const WorldRecord& world) { return wevel::nameWarnings(world, session_.worlds(), self); });
        const std::size_t count = session_.worlds().size();
        form.setStoredIn(term::shown(mode == WorldEditorForm::Mode::Edit ? session_.fileOf(*selected)
                                     : mode == WorldEditorForm::Mode::Add ? session_.fileOfNewWorld(count)
                                                                          : session_.fileOfNewWorld(
                                                                                session_.rowForNewWorldAfter(*selected))));
        if (mode == WorldEditorForm::Mode::Edit && session_.isReadOnly(*selected))
            form.setReadOnly(QCoreApplication::translate("WevelConfController",
                                                         "This world is defined in %1, which you cannot change (it "
                                                         "belongs to another user or to the system), so it is shown "
                                                         "here, not edited. Duplicate… copies it into ~/.wevelrc, "
                                                         "where you can change the copy.")
                                 .arg(term::shown(session_.fileOf(*selected))));
        result = form.run();
        if (!result)
            return;
        const std::optional<std::size_t> own =
            self < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(self));
        const std::optional<std::size_t> twin = session_.twinOf(result->value(wevel::WorldKey::World), own);
        if (!twin || (own && session_.isReadOnly(*own)))
            break;
        const std::string_view file = session_.isReadOnly(*twin) ? session_.fileOf(*twin) : std::string_view();
        if (questions_.ask(SessionWords::caseTwin(session_.worlds()[*twin], session_.redefinitionOf(*twin, *result),
                                                  file))
                == 0
            && file.empty()) {
            session_.redefineWorld(*twin, *result, own);
            screen_.refresh();
            screen_.selectRow(*twin - (own && *own < *twin ? 1 : 0));
            return;
        }
        start = *result;
    }
    if (mode == WorldEditorForm::Mode::Edit) {
        if (!(*result == session_.worlds()[*selected]))
            session_.editWorld(*selected, *result);
        return;
    }
    // A new world goes at the end of the list, a copy after its original,
    // as in the window.
    const std::size_t count = session_.worlds().size();
    const std::size_t row = mode == WorldEditorForm::Mode::Add ? count
                            : count == 0                      ? 0
                                                               : session_.rowForNewWorldAfter(*selected);
    session_.addWorld(row, *result,
                      mode == WorldEditorForm::Mode::Duplicate ? wevel::SessionStep::Origin::Duplicate
                                                               : wevel::SessionStep::Origin::Editor);
    screen_.refresh();
    screen_.selectRow(row);
}

Face::Quit Face::askToQuit()
{
    if (session_.isClean())
        return Quit::Discard;
    QuestionScreen question(
        terminal_, QCoreApplication::translate("WindowQuestions", "Unsaved changes"),
        QCoreApplication::translate("WindowQuestions", "Save your changes to ~/.wevelrc before quitting?")
            + QString(2, QLatin1Char('\n'))
            + TerminalWords::tr("Discard quits and leaves ~/.wevelrc as it is. Back to Editing lets you go on "
                                "working."),
        // Discard throws the work away: chosen with Return, never by a letter.
        {backAnswer(), QCoreApplication::translate("WindowQuestions", "&Save"),
         term::plainLabel(QCoreApplication::translate("WindowQuestions", "&Discard"))},
        0);
    switch (question.ask()) {
    case 1: return Quit::Save;
    case 2: return Quit::Discard;
    default: return Quit::Stay;
    }
}

int Face::save()
{
    const wevel::SaveReport report = wevel::saveSession(session_, questions_);
    using Outcome = wevel::SaveReport::Outcome;
    if (report.outcome == Outcome::Ended)
        return endedStatus().value_or(1);
    if (report.outcome == Outcome::Reloaded) {
        // The session reads the script as another program left it.
        openNote_.clear();
        screen_.refresh();
        status_ = SessionWords::saveReport(report, session_.scriptPath());
        statusStands_ = [this] { return !session_.canUndo(); };
        return -1;
    }
    if (report.outcome != Outcome::Saved) {
        status_ = SessionWords::saveReport(report, session_.scriptPath());
        statusStands_ = {};
        if (report.row) {
            screen_.refresh();
            screen_.selectRow(*report.row);
        }
        return -1;
    }
    announced_ = report.announced;
    // Said once the terminal is the user's again: what became of files
    // holding passwords, and the worlds the client cannot connect to.
    QStringList notes{SessionWords::passwordFiles(report), SessionWords::refusedWorlds(session_.worlds())};
    notes.removeAll(QString());
    passwordNote_ = notes.join(QLatin1Char(' '));
    return 0;
}

int Face::run()
{
    open();
    const int status = Terminal::endingSignal() != 0 ? 128 + Terminal::endingSignal() : edit();
    if (announced_) {
        // Saved: what was kept before is in the script now, or was let go.
        dropKept();
    } else if (Terminal::endingSignal() != 0) {
        // Hung up or ended by a signal: what is unsaved is kept for the
        // next start.
        keepUnsaved();
    } else if (status == 0) {
        // Cancel: the user let the changes go.
        dropKept();
    }
    return status;
}

int Face::edit()
{
    for (;;) {
        QStringList message;
        if (statusStands_ && !statusStands_()) {
            status_.clear();
            statusStands_ = {};
        }
        for (const QString& part : {status_, folderWarning(), openNote_, standingNotes()})
            if (!part.isEmpty())
                message << part;
        screen_.draw(message.join(QLatin1Char(' ')));
        const Terminal::Key key = terminal_.read();
        const WorldListScreen::Action action = screen_.handle(key);
        using Action = WorldListScreen::Action;
        const bool cleanBefore = session_.isClean();
        switch (action) {
        case Action::None:
            break;
        case Action::Ended:
            return endedStatus().value_or(1);
        case Action::Help:
            showHelp(terminal_);
            break;
        case Action::Add:
            editWorld(WorldEditorForm::Mode::Add);
            break;
        case Action::Edit:
            editWorld(WorldEditorForm::Mode::Edit);
            break;
        case Action::Duplicate:
            editWorld(WorldEditorForm::Mode::Duplicate);
            break;
        case Action::Delete:
            if (const auto row = screen_.selectedRow(); row && !session_.isReadOnly(*row)) {
                session_.deleteWorld(*row);
                screen_.refresh();
            }
            break;
        case Action::MoveUp:
        case Action::MoveDown:
            if (const auto row = screen_.selectedRow()) {
                const bool up = action == Action::MoveUp;
                if ((up && *row == 0) || (!up && *row + 1 >= session_.worlds().size()))
                    break;
                const std::size_t to = up ? *row - 1 : *row + 1;
                if (session_.isReadOnly(*row) || !session_.canMove(*row, to))
                    break;
                session_.moveWorld(*row, to);
                screen_.refresh();
                screen_.selectRow(to);
            }
            break;
        case Action::Undo:
            if (const wevel::SessionStep* step = session_.undoStep()) {
                status_ = TerminalWords::tr("Undone: %1").arg(SessionWords::stepText(*step));
                session_.undo();
                screen_.refresh();
            } else {
                status_ = QCoreApplication::translate("UndoActions", "Nothing to undo");
            }
            statusStands_ = {};
            break;
        case Action::Redo:
            if (const wevel::SessionStep* step = session_.redoStep()) {
                status_ = TerminalWords::tr("Redone: %1").arg(SessionWords::stepText(*step));
                session_.redo();
                screen_.refresh();
            } else {
                status_ = QCoreApplication::translate("UndoActions", "Nothing to redo");
            }
            statusStands_ = {};
            break;
        case Action::Save:
            if (const int status = save(); status >= 0)
                return status;
            break;
        case Action::Cancel:
            switch (askToQuit()) {
            case Quit::Stay:
                if (const auto ended = endedStatus())
                    return *ended;
                break;
            case Quit::Discard:
                return 0;
            case Quit::Save:
                if (const int status = save(); status >= 0)
                    return status;
                break;
            }
            break;
        }
        if (const auto ended = endedStatus())
            return *ended;
        // A change of the user's takes down a message of a former one.
        if (action != Action::Undo && action != Action::Redo && action != Action::Save && session_.isClean() != cleanBefore
            && !statusStands_)
            status_.clear();
    }
}

// The terminal's character set, for ncurses to draw in: the user's locale;
// where that locale is not installed but names UTF-8, UTF-8 all the same,
// or every letter beyond ASCII would be drawn as bytes.
void takeTerminalCharacters()
{
    if (std::setlocale(LC_ALL, "") != nullptr)
        return;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string_view v(value);
        if (v.find("UTF-8") != std::string_view::npos || v.find("utf8") != std::string_view::npos)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        return;
    }
}

} // namespace

int runTerminalFace()
{
    takeTerminalCharacters();
    std::string error;
    std::unique_ptr<Terminal> terminal = Terminal::open(error);
    if (!terminal) {
        wevel::say("cannot use the terminal: " + error);
        return 1;
    }
    std::optional<wevel::ScriptSettings> announced;
    QString passwordNote;
    int status = 0;
    {
        Face face(*terminal);
        status = face.run();
        announced = face.announced();
        passwordNote = face.passwordNote();
    }
    // The terminal is the user's again before anything is printed.
    terminal.reset();
    if (status != 0 || !announced)
        return status;
    if (!passwordNote.isEmpty())
        wevel::say(passwordNote.toStdString());
    // Only now, with the script safely written, tell the client.
    return wevel::tellClient(*announced, "~/.wevelrc", [] { return Terminal::endingSignal(); });
}
