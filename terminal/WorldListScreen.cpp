/*
 * The main screen has three parts: the settings rows, the filter line and the world list. Tab
 * moves the focus among them. handle() turns each key into an Action for the caller and changes
 * only the screen's own state: focus, selection, scroll, filter and folder typing. Settings go
 * straight to session_.setSetting, while world changes are left to the caller. shown_ holds
 * indices into session_.worlds() and is rebuilt by refresh(). Paging uses the list height stored
 * by the last draw().
 */
#include "WorldListScreen.h"

#include "KeyLine.h"
#include "SettingTable.h"
#include "TerminalText.h"
#include "WorldFilter.h"

#include <curses.h>
#include <sys/stat.h>

using wevel::SettingKey;
using wevel::WorldKey;

namespace {

// The window's label of each setting, from the table of settings.
QString settingLabel(SettingKey key)
{
    return QCoreApplication::translate("WevelConfWindow", wevel::settingDescription(key).label);
}

// The settings as the screen lists them: the switches first, as the window
// does, then the others, each in the order of the table.
constexpr std::array<SettingKey, wevel::kSettingCount> shownOrder()
{
    std::array<SettingKey, wevel::kSettingCount> order{};
    std::size_t n = 0;
    for (bool switches : {true, false})
        for (const wevel::SettingDescription& d : wevel::kSettings)
            if ((d.kind == wevel::SettingKind::OnOff) == switches)
                order[n++] = d.key;
    return order;
}
constexpr auto kShownOrder = shownOrder();
constexpr int kSettingRows = static_cast<int>(wevel::kSettingCount);

} // namespace

WorldListScreen::WorldListScreen(Terminal& terminal, wevel::EditSession& session)
    : terminal_(terminal), session_(session)
{
    // shown_ must be filled before the first draw or key.
    refresh();
}

// An empty filter shows every world in session order. The selection is then clamped to the last
// shown row, and to 0 for an empty list. Example: with 5 shown and selected_ 7, it becomes 4; with
// none shown, -1 becomes 0.
void WorldListScreen::refresh()
{
    const wevel::WorldFilter filter(filter_.text());
    if (filter.empty()) {
        shown_.resize(session_.worlds().size());
        for (std::size_t i = 0; i < shown_.size(); ++i)
            shown_[i] = static_cast<int>(i);
    } else {
        shown_ = filter.matchingRows(session_.worlds());
    }
    if (selected_ >= static_cast<int>(shown_.size()))
        selected_ = static_cast<int>(shown_.size()) - 1;
    if (selected_ < 0)
        selected_ = 0;
}

// The result is the world's index in the session, not its place on screen. Nothing is returned
// when no world is shown.
std::optional<std::size_t> WorldListScreen::selectedRow() const
{
    if (shown_.empty())
        return std::nullopt;
    return static_cast<std::size_t>(shown_[static_cast<std::size_t>(selected_)]);
}

// A row hidden by the filter leaves the selection where it was.
void WorldListScreen::selectRow(std::size_t row)
{
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i] == static_cast<int>(row)) {
            selected_ = static_cast<int>(i);
            return;
        }
}

// With N settings: row 0 is the title, rows 1..N the settings, N+1 blank, N+2 the filter, N+3 the
// column names, and the list starts at N+4.
int WorldListScreen::listTop() const
{
    // The title, the settings, a blank, the filter and the column names.
    return 1 + kSettingRows + 1 + 1 + 1;
}

int WorldListScreen::listRows() const
{
    return listRows_;
}

// The view scrolls only as far as needed. Example with 10 rows and top_ 0: selecting 12 sets top_
// to 3, and selecting 2 then sets it back to 2.
void WorldListScreen::keepSelectionInSight()
{
    const int rows = listRows();
    if (selected_ < top_)
        top_ = selected_;
    if (selected_ >= top_ + rows)
        top_ = selected_ - rows + 1;
    if (top_ < 0)
        top_ = 0;
}

// A switch is ticked only when its value is exactly "on". Other settings return the label and a
// blank, and draw() puts the value after it.
QString WorldListScreen::settingLine(std::size_t index) const
{
    const SettingKey key = kShownOrder[index];
    const wevel::SettingDescription& d = wevel::settingDescription(key);
    const QString label = term::plainLabel(settingLabel(key));
    const std::string& value = session_.settings()[key];
    if (d.kind == wevel::SettingKind::OnOff)
        return (value == "on" ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + label;
    return label + QLatin1Char(' ');
}

// The key line shows only the keys of the part that has the focus. While a folder is being typed,
// only Return and Escape act.
KeyLine WorldListScreen::keys() const
{
    KeyLine keys;
    const QString undo = QCoreApplication::translate("UndoActions", "Undo");
    const QString redo = QCoreApplication::translate("UndoActions", "Redo");
    const QString save = QCoreApplication::translate("WevelConfWindow", "Save");
    const QString cancel = QCoreApplication::translate("WevelConfWindow", "Cancel");
    switch (part_) {
    case Part::Worlds:
        keys.set({QStringLiteral("Return"), term::plainLabel(QCoreApplication::translate("WevelConfWindow", "&Edit…")),
                  QStringLiteral("^N"), term::plainLabel(QCoreApplication::translate("WevelConfWindow", "&Add…")),
                  QStringLiteral("^D"), term::plainLabel(QCoreApplication::translate("WevelConfWindow", "Duplica&te…")),
                  QStringLiteral("Del"), term::plainLabel(QCoreApplication::translate("WevelConfWindow", "&Delete")),
                  QStringLiteral("^Up/^Down"), TerminalWords::tr("Move"), QStringLiteral("^Z"), undo,
                  QStringLiteral("^Y"), redo, QStringLiteral("^S"), save, QStringLiteral("Esc"), cancel,
                  QStringLiteral("Tab"), TerminalWords::tr("Next part"), QStringLiteral("F1"), TerminalWords::tr("Help")});
        break;
    case Part::Filter:
        // Escape clears a filter; on an empty one it is Cancel.
        keys.set({QStringLiteral("Esc"),
                  filter_.text().empty() ? cancel : QCoreApplication::translate("WorldListPanel", "Clear the filter"),
                  QStringLiteral("Down"), QCoreApplication::translate("WevelConfWindow", "Worlds"),
                  QStringLiteral("^S"), save, QStringLiteral("Tab"), TerminalWords::tr("Next part"),
                  QStringLiteral("F1"), TerminalWords::tr("Help")});
        break;
    case Part::Settings:
        if (typingFolder_)
            keys.set({QStringLiteral("Return"), TerminalWords::tr("Keep the folder"), QStringLiteral("Esc"),
                      TerminalWords::tr("Leave it as it was")});
        else
            keys.set({QStringLiteral("Up/Down"), TerminalWords::tr("Setting"), QStringLiteral("Space"),
                      TerminalWords::tr("Change"), QStringLiteral("Left/Right"), TerminalWords::tr("Choose"),
                      QStringLiteral("^Z"), undo, QStringLiteral("^Y"), redo, QStringLiteral("^S"), save,
                      QStringLiteral("Esc"), cancel, QStringLiteral("Tab"), TerminalWords::tr("Next part"),
                      QStringLiteral("F1"), TerminalWords::tr("Help")});
        break;
    }
    return keys;
}

// The lines of `message` in `width` columns, `room` lines at most: what
// does not fit ends after the last whole sentence that does.
static QStringList messageLines(const QString& message, int width, int room)
{
    QStringList lines = term::wrapped(message, width);
    if (message.isEmpty())
        return {};
    if (lines.size() <= room)
        return lines;
    QString shown = message;
    while (term::wrapped(shown + QChar(0x2026), width).size() > room) {
        const qsizetype end = shown.lastIndexOf(QLatin1String(". "), -2);
        if (end < 0)
            break;
        shown = shown.left(end + 1);
    }
    lines = term::wrapped(shown + QLatin1Char(' ') + QChar(0x2026), width).mid(0, room);
    return lines;
}

// messageRoom leaves at least one list row. listRows_ is what remains after the message, which
// always keeps at least one row, and the keys. Example: 30 rows, listTop 12, keys on 2 rows, a
// one-line message: the room is 15 and the list gets 15 rows.
void WorldListScreen::draw(const QString& message)
{
    if (terminal_.tooSmall())
        return terminal_.drawScreenTooSmall();
    terminal_.wipe();
    const KeyLine keys = this->keys();
    const int keyRows = keys.lineCount(terminal_);
    // A message takes the rows it needs, down to one row of the list.
    const int messageRoom = std::max(1, terminal_.rows() - listTop() - keyRows - 1);
    const QStringList messageLines = ::messageLines(message, terminal_.columns() - 1, messageRoom);
    const int messageRows = std::max<int>(1, static_cast<int>(messageLines.size()));
    listRows_ = std::max(1, terminal_.rows() - listTop() - messageRows - keyRows);
    const int width = terminal_.columns();
    QString title = QStringLiteral("wevelconf: ~/.wevelrc");
    if (!session_.isClean())
        title += QLatin1Char(' ') + TerminalWords::tr("(changed)");
    terminal_.put(0, 0, title);
    int cursorRow = 0, cursorColumn = 0;
    for (std::size_t i = 0; i < kSettingRows; ++i) {
        const int row = 1 + static_cast<int>(i);
        const SettingKey key = kShownOrder[i];
        const wevel::SettingDescription& d = wevel::settingDescription(key);
        const bool focused = part_ == Part::Settings && setting_ == i;
        const QString line = settingLine(i);
        terminal_.put(row, 0, line);
        if (d.kind == wevel::SettingKind::OnOff) {
            if (focused) {
                cursorRow = row;
                // The cursor sits inside the brackets of the switch's box.
                cursorColumn = 1;
            }
            continue;
        }
        const int column = term::columnsOf(line);
        // While the folder is typed, its editor replaces the value and holds the cursor.
        if (key == SettingKey::Folder && typingFolder_) {
            const int at = folder_.draw(terminal_, row, column, width - column - 1, true);
            cursorRow = row;
            cursorColumn = at;
            continue;
        }
        // An empty folder is shown empty, as in the window: with no "/lcd"
        // the client stays in the folder it was started in.
        const QString value = term::shown(session_.settings()[key]);
        // The focused value is drawn highlighted.
        terminal_.put(row, column, value, -1, focused);
        if (focused) {
            cursorRow = row;
            cursorColumn = column;
        }
    }
    const int filterRow = 1 + kSettingRows + 1;
    const QString filterLabel = term::plainLabel(QCoreApplication::translate("WevelConfWindow", "Fi&lter:")) + QLatin1Char(' ');
    terminal_.put(filterRow, 0, filterLabel);
    const int filterColumn = term::columnsOf(filterLabel);
    // The filter editor is 30 columns wide, and the count starts two columns after it.
    const int filterCursor = filter_.draw(terminal_, filterRow, filterColumn, 30, part_ == Part::Filter);
    const int total = static_cast<int>(session_.worlds().size());
    // English has no plural forms of its own to load: one is said apart.
    const QString count = filter_.text().empty()
                              ? (total == 1 ? TerminalWords::tr("1 world") : TerminalWords::tr("%n worlds", nullptr, total))
                              : (total == 1 ? TerminalWords::tr("%1 of 1 world")
                                            : QCoreApplication::translate("WorldListPanel", "%1 of %n worlds", nullptr, total))
                                    .arg(shown_.size());
    terminal_.put(filterRow, filterColumn + 32, count);
    if (part_ == Part::Filter) {
        cursorRow = filterRow;
        cursorColumn = filterCursor;
    }

    // The columns: name, character, host, port, type and where it is defined.
    const int header = listTop() - 1;
    const int usable = width - 2;
    const int wName = usable * 18 / 100, wChar = usable * 14 / 100, wHost = usable * 26 / 100,
              wPort = usable * 8 / 100, wType = usable * 12 / 100;
    const int wHome = usable - wName - wChar - wHost - wPort - wType;
    const int columns[] = {2, 2 + wName, 2 + wName + wChar, 2 + wName + wChar + wHost,
                           2 + wName + wChar + wHost + wPort, 2 + wName + wChar + wHost + wPort + wType};
    const int widths[] = {wName - 1, wChar - 1, wHost - 1, wPort - 1, wType - 1, wHome};
    const QString names[] = {QCoreApplication::translate("WorldTableModel", "World"),
                             QCoreApplication::translate("WorldTableModel", "Character"),
                             QCoreApplication::translate("WorldTableModel", "Host"),
                             QCoreApplication::translate("WorldTableModel", "Port"),
                             QCoreApplication::translate("WorldTableModel", "Type"),
                             QCoreApplication::translate("WorldTableModel", "Defined In")};
    for (int c = 0; c < 6; ++c)
        terminal_.put(header, columns[c], names[c], widths[c]);
    // This must follow the assignment to listRows_, so the scroll uses this pass's list height.
    keepSelectionInSight();
    const int rows = listRows();
    const WorldKey valueKeys[] = {WorldKey::World, WorldKey::Character, WorldKey::Host, WorldKey::Port, WorldKey::Type};
    for (int r = 0; r < rows && top_ + r < static_cast<int>(shown_.size()); ++r) {
        const int at = shown_[static_cast<std::size_t>(top_ + r)];
        const wevel::WorldRecord& world = session_.worlds()[static_cast<std::size_t>(at)];
        const int row = listTop() + r;
        const bool selected = top_ + r == selected_;
        if (selected) {
            // The selection stays marked when the focus is elsewhere.
            terminal_.put(row, 0, QStringLiteral(">"), 1);
            if (part_ == Part::Worlds) {
                cursorRow = row;
                cursorColumn = 0;
            }
        }
        const bool highlight = selected && part_ == Part::Worlds;
        QString line;
        for (int c = 0; c < 5; ++c)
            // A blank after each value, so that a value cut short never
            // runs into the next column.
            terminal_.put(row, columns[c], term::fitted(term::shown(world.value(valueKeys[c]), 200), widths[c]) + QLatin1Char(' '),
                          widths[c] + 1, highlight);
        // The file name is escaped like the script's values, with the read-only mark after it.
        QString home = term::shown(session_.fileOf(static_cast<std::size_t>(at)));
        if (session_.isReadOnly(static_cast<std::size_t>(at)))
            home += QLatin1Char(' ') + TerminalWords::tr("(read-only)");
        terminal_.put(row, columns[5], home, widths[5], highlight);
    }
    if (shown_.empty()) {
        const QString empty =
            filter_.text().empty()
                ? TerminalWords::tr("No worlds yet: Ctrl+N adds one.")
                : QCoreApplication::translate("WorldListPanel",
                                              "No world matches the filter \"%1\". Escape in the filter clears it.")
                      .arg(term::shown(filter_.text()));
        terminal_.put(listTop(), 2, empty);
        if (part_ == Part::Worlds) {
            cursorRow = listTop();
            cursorColumn = 0;
        }
    }
    // The messages, in the rows between the list and the keys.
    for (int i = 0; i < messageLines.size(); ++i)
        terminal_.put(terminal_.rows() - keyRows - messageRows + i, 0, messageLines[i]);
    keys.draw(terminal_);
    terminal_.show(cursorRow, cursorColumn);
}

// The tests run in order: Save, the filter, the settings, the world buttons. The first letter that
// matches wins, and a world button also moves the focus to the list.
WorldListScreen::Action WorldListScreen::handleAlt(char32_t letter)
{
    // The window's Alt keys: the buttons of the worlds act, a setting or
    // the filter takes the focus; any other does nothing.
    const auto marks = [letter](const char* label) {
        return term::markedLetter(QCoreApplication::translate("WevelConfWindow", label)) == letter;
    };
    if (marks("&Save"))
        return Action::Save;
    if (marks("Fi&lter:")) {
        part_ = Part::Filter;
        return Action::None;
    }
    for (std::size_t i = 0; i < kSettingRows; ++i)
        if (term::markedLetter(settingLabel(kShownOrder[i])) == letter) {
            part_ = Part::Settings;
            setting_ = i;
            return Action::None;
        }
    const struct {
        const char* label;
        Action action;
    } worldActions[] = {{"&Add…", Action::Add},
                        {"&Edit…", Action::Edit},
                        {"Duplica&te…", Action::Duplicate},
                        {"&Delete", Action::Delete}};
    for (const auto& a : worldActions)
        if (marks(a.label)) {
            part_ = Part::Worlds;
            return a.action;
        }
    return Action::None;
}

// A step of 0, from Space or Return, moves one forward. A switch flips, and any value other than
// "on" turns it on. A folder enters typing with its current value.
void WorldListScreen::changeSetting(int step)
{
    const SettingKey key = kShownOrder[setting_];
    const wevel::SettingDescription& d = wevel::settingDescription(key);
    const std::string& value = session_.settings()[key];
    if (d.kind == wevel::SettingKind::OnOff) {
        session_.setSetting(key, std::string(wevel::onOff(value != "on")));
        return;
    }
    if (d.kind == wevel::SettingKind::Folder) {
        typingFolder_ = true;
        folder_.setText(value);
        return;
    }
    // A choice or a number: the items the window lists, and a value read
    // that is not among them before them, as the window's pop-up has it.
    std::vector<std::string> items;
    for (std::string_view item : d.listed)
        items.emplace_back(item);
    auto at = std::find(items.begin(), items.end(), value);
    // Example: listed a, b, c and a read value x give x, a, b, c. Left from x gives (0-1+4)%4 = 3,
    // so c. Once left, x is no longer offered. `items` always holds the value, so count is never
    // 0.
    if (at == items.end()) {
        items.insert(items.begin(), value);
        at = items.begin();
    }
    const int count = static_cast<int>(items.size());
    const int next = (static_cast<int>(at - items.begin()) + (step == 0 ? 1 : step) + count) % count;
    session_.setSetting(key, items[static_cast<std::size_t>(next)]);
}

WorldListScreen::Action WorldListScreen::handleSettings(const Terminal::Key& key)
{
    // Return stores the folder only when it differs, so an unchanged folder sets nothing. Escape
    // drops the typed text.
    if (typingFolder_) {
        if (Terminal::isReturn(key)) {
            typingFolder_ = false;
            if (folder_.text() != session_.settings()[SettingKey::Folder])
                session_.setSetting(SettingKey::Folder, folder_.text());
        } else if (key.is(Terminal::kEscape)) {
            typingFolder_ = false;
        } else {
            folder_.take(key);
        }
        return Action::None;
    }
    // Up and Down wrap around the settings. Left and Right do nothing on the folder.
    if (key.is(KEY_UP)) {
        setting_ = setting_ == 0 ? kSettingRows - 1 : setting_ - 1;
    } else if (key.is(KEY_DOWN)) {
        setting_ = (setting_ + 1) % kSettingRows;
    } else if (key.is(' ') || Terminal::isReturn(key)) {
        changeSetting(0);
    } else if (key.is(KEY_LEFT) || key.is(KEY_RIGHT)) {
        if (wevel::settingDescription(kShownOrder[setting_]).kind != wevel::SettingKind::Folder)
            changeSetting(key.is(KEY_LEFT) ? -1 : 1);
    }
    return Action::None;
}

// An Ended key comes first. While a folder is typed, Alt and the screen-wide keys are skipped, so
// the keys go to the folder editor. In the filter, "?" is typed rather than calling help.
WorldListScreen::Action WorldListScreen::handle(const Terminal::Key& key)
{
    if (key.kind == Terminal::Key::Kind::Ended)
        return Action::Ended;
    if (key.kind == Terminal::Key::Kind::Resize || key.kind == Terminal::Key::Kind::None)
        return Action::None;
    const bool typing = typingFolder_;
    if (key.kind == Terminal::Key::Kind::Alt)
        return typing ? Action::None : handleAlt(key.code);
    if (key.is(KEY_F(1)) || (key.is('?') && !typing && part_ != Part::Filter))
        return Action::Help;
    // The keys of the whole screen, as the window's shortcuts.
    if (!typing) {
        if (key.is(Terminal::kCtrlS))
            return Action::Save;
        if (key.is(Terminal::kCtrlZ))
            return Action::Undo;
        if (key.is(Terminal::kCtrlY))
            return Action::Redo;
        if (key.is(Terminal::kCtrlN))
            return Action::Add;
        if (key.is(Terminal::kCtrlC))
            return Action::Cancel;
        if (key.is(Terminal::kTab) || key.is(KEY_BTAB)) {
            // Shift+Tab adds two, which among three parts is one step back.
            const int step = key.is(Terminal::kTab) ? 1 : 2;
            part_ = static_cast<Part>((static_cast<int>(part_) + step) % 3);
            return Action::None;
        }
    }
    switch (part_) {
    case Part::Settings:
        if (!typing && key.is(Terminal::kEscape))
            return Action::Cancel;
        return handleSettings(key);
    case Part::Filter:
        // Escape in the filter first clears it; on an empty filter it cancels.
        if (key.is(Terminal::kEscape)) {
            if (filter_.text().empty())
                return Action::Cancel;
            filter_.setText({});
            refresh();
            return Action::None;
        }
        if (key.is(KEY_DOWN) || Terminal::isReturn(key)) {
            part_ = Part::Worlds;
            return Action::None;
        }
        // A changed filter sends the selection and the scroll back to the top before shown_ is
        // rebuilt.
        if (filter_.take(key)) {
            selected_ = 0;
            top_ = 0;
            refresh();
        }
        return Action::None;
    case Part::Worlds:
        break;
    }
    if (key.is(Terminal::kEscape))
        return Action::Cancel;
    if (key.is(Terminal::kCtrlD))
        return Action::Duplicate;
    if (Terminal::isReturn(key))
        return Action::Edit;
    if (key.is(KEY_DC))
        return Action::Delete;
    // The move keys are tested before the plain arrows.
    if (terminal_.isMoveUp(key))
        return Action::MoveUp;
    if (terminal_.isMoveDown(key))
        return Action::MoveDown;
    // On an empty list count-1 is -1, so Down or End sets selected_ to -1, which the last check
    // turns back into 0.
    const int count = static_cast<int>(shown_.size());
    if (key.is(KEY_UP))
        selected_ = std::max(0, selected_ - 1);
    else if (key.is(KEY_DOWN))
        selected_ = std::min(count - 1, selected_ + 1);
    else if (key.is(KEY_PPAGE))
        selected_ = std::max(0, selected_ - listRows());
    else if (key.is(KEY_NPAGE))
        selected_ = std::min(count - 1, selected_ + listRows());
    else if (key.is(KEY_HOME))
        selected_ = 0;
    else if (key.is(KEY_END))
        selected_ = count - 1;
    if (selected_ < 0)
        selected_ = 0;
    return Action::None;
}
