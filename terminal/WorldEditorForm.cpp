/*
 * A full-screen form for one world record. The constructor copies the record into line editors and
 * three switches and keeps a snapshot of them for changed(). run() loops: it redraws the whole
 * form, reads one key and dispatches it, until the user keeps or leaves the world. world() builds
 * the record fresh from the fields each time it is called. problem() runs the core's checks in a
 * fixed order and names the field to focus. draw() recomputes the warnings on every pass.
 */
#include "WorldEditorForm.h"

#include "HelpScreen.h"
#include "KeyLine.h"
#include "QuestionScreen.h"
#include "TerminalText.h"
#include "WorldLineCheck.h"

#include <algorithm>
#include <curses.h>

using wevel::WorldKey;
using wevel::WorldRecord;

// In Add mode base_ stays empty, so editedWorld starts from nothing. Edit and Duplicate keep the
// given record as the base. Confirm starts with the stored password, so an untouched password
// passes the match check.
WorldEditorForm::WorldEditorForm(Terminal& terminal, Mode mode, const WorldRecord& world)
    : terminal_(terminal), mode_(mode)
{
    if (mode != Mode::Add)
        base_ = world;
    baseOptions_ = wevel::readWorldOptions(world.value(WorldKey::UseProxy));
    fields_[Type].setText(std::string(world.value(WorldKey::Type)));
    fields_[Name].setText(std::string(world.value(WorldKey::World)));
    fields_[Character].setText(std::string(world.value(WorldKey::Character)));
    fields_[Password].setText(std::string(world.value(WorldKey::Pass)));
    fields_[Confirm].setText(std::string(world.value(WorldKey::Pass)));
    fields_[Host].setText(std::string(world.value(WorldKey::Host)));
    fields_[Port].setText(std::string(world.value(WorldKey::Port)));
    fields_[Address].setText(baseOptions_.localAddress);
    fields_[File].setText(std::string(world.value(WorldKey::UseFile)));
    fields_[Password].setHidden(true);
    fields_[Confirm].setHidden(true);
    switches_ = {baseOptions_.secure, baseOptions_.direct, baseOptions_.echo};
    // The snapshot is taken after every setText, so it holds the loaded values. The switch slots
    // of fields_ hold no text and changed() skips them.
    for (int i = 0; i < kFields; ++i)
        initial_[i] = fields_[i].text();
    initialSwitches_ = switches_;
}

// switches_[0], [1] and [2] follow the enum order Secure, Direct, Echo. draw() and run() rely on
// the same mapping through `i - Secure`. The Confirm field never reaches the record.
WorldRecord WorldEditorForm::world() const
{
    const WorldRecord entered =
        wevel::makeEditorWorld(fields_[Type].text(), fields_[Name].text(), fields_[Character].text(),
                               fields_[Password].text(), fields_[Host].text(), fields_[Port].text());
    wevel::WorldOptions options;
    options.secure = switches_[0];
    options.direct = switches_[1];
    options.echo = switches_[2];
    options.localAddress = fields_[Address].text();
    const std::string& file = fields_[File].text();
    return wevel::editedWorld(base_, baseOptions_, entered, options, file);
}

// The checks run in order: password match, then the local address alone, then the file alone, then
// the whole world. The first failure wins, so only one error is shown at a time. Each options
// check gets only its own part, so its error can be tied to that one field.
std::optional<std::pair<QString, WorldEditorForm::Field>> WorldEditorForm::problem() const
{
    if (fields_[Password].text() != fields_[Confirm].text())
        return std::pair{QCoreApplication::translate("WorldEditor",
                                                     "The two passwords differ. Type the same password in both fields."),
                         Confirm};
    wevel::WorldOptions address;
    address.localAddress = fields_[Address].text();
    if (const auto found = wevel::worldOptionsProblem(address, {}))
        return std::pair{QString::fromStdString(*found), Address};
    if (const auto found = wevel::worldOptionsProblem({}, fields_[File].text()))
        return std::pair{QString::fromStdString(*found), File};
    // worldEntryProblem reports the failing key through `at`. The keys the switch does not list,
    // including World, fall back to the Name field.
    WorldKey at = WorldKey::World;
    if (const auto found = wevel::worldEntryProblem(world(), &at)) {
        Field field = Name;
        switch (at) {
        case WorldKey::Type: field = Type; break;
        case WorldKey::Character: field = Character; break;
        case WorldKey::Pass: field = Password; break;
        case WorldKey::Host: field = Host; break;
        case WorldKey::Port: field = Port; break;
        case WorldKey::UseFile: field = File; break;
        default: break;
        }
        return std::pair{QString::fromStdString(*found), field};
    }
    return std::nullopt;
}

// A text not among the known types, the empty one included, moves to the first type. The last type
// wraps around: with three types, index 2 gives (2+1)%3 = 0.
void WorldEditorForm::nextKnownType()
{
    const auto& types = wevel::kKnownWorldTypes;
    const auto at = std::find(types.begin(), types.end(), fields_[Type].text());
    const std::size_t next = at == types.end() ? 0 : static_cast<std::size_t>(at - types.begin() + 1) % types.size();
    fields_[Type].setText(std::string(types[next]));
}

// QT_TRANSLATE_NOOP only marks the strings for extraction. The translation happens on return, in
// the "WorldEditor" context, so the window's translations apply. The array is indexed by Field and
// must keep the enum's order.
QString WorldEditorForm::label(int field)
{
    static const char* const texts[kFields] = {QT_TRANSLATE_NOOP("WorldEditor", "&Type:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&World:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&Character:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&Password:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "C&onfirm password:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&Host:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "Po&rt:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&Secure connection (SSL/TLS)"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "Connect &directly, not through the proxy"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&Echo what is sent"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&Local address:"),
                                               QT_TRANSLATE_NOOP("WorldEditor", "&File to load:")};
    return QCoreApplication::translate("WorldEditor", texts[field]);
}

bool WorldEditorForm::changed() const
{
    for (int i = 0; i < kFields; ++i)
        if (!isSwitch(i) && fields_[i].text() != initial_[i])
            return true;
    return switches_ != initialSwitches_;
}

// Row 0 holds the title, field i sits on row 2+i, and messages start on row 2+kFields+1, which is
// 15. The label column is the widest non-switch label plus one blank, capped at half the screen.
// Example at 80 columns: "Confirm password:" is 17 wide, so labels take 18 and values 80-18-1 =
// 61.
void WorldEditorForm::draw()
{
    if (terminal_.tooSmall())
        return terminal_.drawScreenTooSmall();
    terminal_.wipe();
    const QString title = !readOnly_.isEmpty()       ? QCoreApplication::translate("WorldEditor", "World (Read-Only)")
                          : mode_ == Mode::Edit      ? QCoreApplication::translate("WorldEditor", "Edit World")
                          : mode_ == Mode::Duplicate ? QCoreApplication::translate("WorldEditor", "Duplicate World")
                                                     : QCoreApplication::translate("WorldEditor", "Add World");
    terminal_.put(0, 0, title);
    QString labels[kFields];
    for (int i = 0; i < kFields; ++i)
        labels[i] = label(i);
    int labelWidth = 0;
    for (int i = 0; i < kFields; ++i)
        if (!isSwitch(i))
            labelWidth = std::max(labelWidth, term::columnsOf(term::plainLabel(labels[i])));
    labelWidth = std::min(labelWidth + 1, terminal_.columns() / 2);
    const int valueWidth = terminal_.columns() - labelWidth - 1;
    int cursorRow = 0, cursorColumn = 0;
    for (int i = 0; i < kFields; ++i) {
        const int row = 2 + i;
        const bool focused = i == focus_;
        if (isSwitch(i)) {
            const QString box = switches_[i - Secure] ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
            terminal_.put(row, 0, box + term::plainLabel(labels[i]), -1, false);
            if (focused) {
                cursorRow = row;
                // The cursor sits inside the brackets of "[x]".
                cursorColumn = 1;
            }
            continue;
        }
        terminal_.put(row, 0, term::plainLabel(labels[i]), labelWidth);
        const int at = fields_[i].draw(terminal_, row, labelWidth, valueWidth, focused);
        if (focused) {
            cursorRow = row;
            cursorColumn = at;
        }
    }
    // Below the fields: the note of a read-only world, the error that keeps
    // the world from being kept, the warnings of the client and of the name.
    QStringList messages;
    if (!readOnly_.isEmpty())
        messages << readOnly_;
    if (!error_.isEmpty())
        messages << error_;
    const WorldRecord now = world();
    // Only these six fields count. An empty Add form, or one with only an address or a file, shows
    // no client or name warnings.
    bool typed = false;
    for (int i : {Type, Name, Character, Password, Host, Port})
        typed = typed || !fields_[i].text().empty();
    if (typed) {
        for (const wevel::ClientWarning& warning : wevel::clientWarnings(now))
            messages << QString::fromStdString(warning.text);
        if (nameCheck_)
            for (const std::string& warning : nameCheck_(now))
                messages << QString::fromStdString(warning);
    }
    // The list of known types shows only while Type has the focus and the world can be changed.
    if (focus_ == Type && readOnly_.isEmpty()) {
        QStringList names;
        for (std::string_view type : wevel::kKnownWorldTypes)
            names << QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
        messages << TerminalWords::tr("The client's types: %1. Space goes to the next; any other may be typed.")
                        .arg(names.join(QStringLiteral(", ")));
    }
    if (!fields_[Password].text().empty())
        messages << QCoreApplication::translate("WorldEditor",
                                                "Passwords are stored in clear in %1: keep it readable by you alone.")
                        .arg(storedIn_);
    KeyLine keys;
    const bool shown = !fields_[Password].hidden();
    if (!readOnly_.isEmpty())
        keys.set({QStringLiteral("Tab"), TerminalWords::tr("Next field"), QStringLiteral("Escape"),
                  TerminalWords::tr("Close"), QStringLiteral("F1"), TerminalWords::tr("Help")});
    else
        keys.set({QStringLiteral("Tab/Up/Down"), TerminalWords::tr("Field"), QStringLiteral("Return"),
                  term::plainLabel(QCoreApplication::translate("WorldEditor", "OK")), QStringLiteral("Escape"),
                  term::plainLabel(QCoreApplication::translate("WorldEditor", "Cancel")), QStringLiteral("Space"),
                  focus_ == Type ? TerminalWords::tr("Next type") : TerminalWords::tr("Tick"), QStringLiteral("Ctrl+T"),
                  shown ? QCoreApplication::translate("WorldEditor", "Hide the password")
                        : QCoreApplication::translate("WorldEditor", "Show the password"),
                  QStringLiteral("F1"), TerminalWords::tr("Help")});
    // The messages in the rows above the keys, never under them.
    const int lastRow = terminal_.rows() - keys.lineCount(terminal_) - 1;
    int row = 2 + kFields + 1;
    for (const QString& message : messages)
        for (const QString& line : term::wrapped(message, terminal_.columns() - 1))
            if (row <= lastRow)
                terminal_.put(row++, 0, line);
    keys.draw(terminal_);
    terminal_.show(cursorRow, cursorColumn);
}

// The order of the tests matters. Alt, F1, Tab, the arrows, Ctrl+T and Escape come before the
// read-only test, so a read-only world can still be browsed, have its password shown and be
// closed. There, Return also closes. An Ended key, from a signal, leaves at once.
std::optional<WorldRecord> WorldEditorForm::run()
{
    for (;;) {
        draw();
        const Terminal::Key key = terminal_.read();
        if (key.kind == Terminal::Key::Kind::Ended)
            return std::nullopt;
        if (key.kind == Terminal::Key::Kind::Resize || key.kind == Terminal::Key::Kind::None)
            continue;
        // The loop does not break, so if two labels mark the same letter the later field wins.
        if (key.kind == Terminal::Key::Kind::Alt) {
            // As in the window's editor, Alt and a label's marked letter
            // goes to its field; a switch is only reached, not changed.
            for (int i = 0; i < kFields; ++i)
                if (term::markedLetter(label(i)) == key.code)
                    focus_ = i;
            continue;
        }
        if (key.is(KEY_F(1))) {
            showHelp(terminal_);
            continue;
        }
        if (key.is(Terminal::kTab) || key.is(KEY_DOWN)) {
            // Focus wraps in both directions: Down from File goes to Type, and Up from Type gives
            // (0+12-1)%12 = 11, File.
            focus_ = (focus_ + 1) % kFields;
            continue;
        }
        if (key.is(KEY_BTAB) || key.is(KEY_UP)) {
            focus_ = (focus_ + kFields - 1) % kFields;
            continue;
        }
        if (key.is(Terminal::kCtrlT)) {
            const bool hide = !fields_[Password].hidden();
            fields_[Password].setHidden(hide);
            fields_[Confirm].setHidden(hide);
            continue;
        }
        if (key.is(Terminal::kEscape) || key.is(Terminal::kCtrlC)) {
            // Nothing to lose means leaving without a question. The question's default answer, 0,
            // returns to the form. Any other answer drops the world.
            if (!readOnly_.isEmpty() || !changed())
                return std::nullopt;
            QuestionScreen question(terminal_, QCoreApplication::translate("WorldEditor", "Discard the changes?"),
                                    QCoreApplication::translate("WorldEditor", "Discard what you typed for this world?"),
                                    {QCoreApplication::translate("WorldEditor", "&Back to the World"),
                                     term::plainLabel(QCoreApplication::translate("WorldEditor", "&Discard"))},
                                    0);
            const int answer = question.ask();
            if (answer != 0)
                return std::nullopt;
            continue;
        }
        if (!readOnly_.isEmpty()) {
            if (Terminal::isReturn(key))
                return std::nullopt;
            continue;
        }
        if (Terminal::isReturn(key)) {
            // A failing check keeps the form open, shows the error and moves the focus to the
            // field the check blames.
            if (const auto found = problem()) {
                error_ = found->first;
                focus_ = found->second;
                continue;
            }
            return world();
        }
        // On a switch only Space acts. Other keys, printable ones included, are ignored.
        if (isSwitch(focus_)) {
            if (key.is(' '))
                switches_[focus_ - Secure] = !switches_[focus_ - Secure];
            continue;
        }
        if (focus_ == Type && key.is(' ')) {
            // No type has a blank: Space offers the client's types in
            // turn, as the window's pop-up lists them.
            nextKnownType();
            // error_ keeps its old text until problem() finds nothing at all. It is re-checked
            // after each change, so an error that has been fixed clears as the user types.
            if (!error_.isEmpty() && !problem())
                error_.clear();
            continue;
        }
        // Only a key the field reports as taken triggers the re-check of a shown error.
        if (fields_[focus_].take(key) && !error_.isEmpty() && !problem())
            error_.clear();
    }
}
