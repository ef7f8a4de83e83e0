#pragma once

#include "EditSession.h"
#include "KeyLine.h"
#include "LineEditor.h"
#include "Terminal.h"

#include <QString>

#include <optional>
#include <vector>

// The main screen: the settings, each with its label, the filter, the whole
// world list with where each world is defined, the messages, and the key
// line. It moves the focus and the selection; what the keys do to the
// session it hands to the face as an action.
class WorldListScreen {
public:
    enum class Part { Worlds, Filter, Settings };
    enum class Action { None, Add, Edit, Duplicate, Delete, MoveUp, MoveDown, Undo, Redo, Save, Cancel, Help, Ended };

    WorldListScreen(Terminal& terminal, wevel::EditSession& session);

    // Handles a key; an action on the session goes back to the face.
    Action handle(const Terminal::Key& key);
    void draw(const QString& message);

    // The world selected, by its place in the session's list.
    std::optional<std::size_t> selectedRow() const;
    void selectRow(std::size_t row);
    // The session's list changed: the filter is applied anew.
    void refresh();

private:
    int listTop() const;
    int listRows() const;
    void keepSelectionInSight();
    Action handleSettings(const Terminal::Key& key);
    Action handleAlt(char32_t letter);
    void changeSetting(int step);
    QString settingLine(std::size_t index) const;
    // The keys of the part with the focus, as the key line lists them.
    KeyLine keys() const;

    Terminal& terminal_;
    wevel::EditSession& session_;
    Part part_ = Part::Worlds;
    LineEditor filter_;
    std::vector<int> shown_; // the places of the worlds the filter shows
    int selected_ = 0;        // in shown_
    int top_ = 0;             // the first of shown_ on the screen
    int listRows_ = 1;        // the rows of the list, as last drawn
    std::size_t setting_ = 0; // the setting with the focus
    bool typingFolder_ = false;
    LineEditor folder_;
};
