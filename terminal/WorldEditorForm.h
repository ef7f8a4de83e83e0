#pragma once

#include "LineEditor.h"
#include "Terminal.h"
#include "WorldOptions.h"
#include "WorldRecord.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The world editor as a form on the whole screen: each field of a world
// line with its label before it, one per line, the password hidden until
// the user shows it. Return keeps the world once the core's checks pass;
// Escape leaves it, asking first when something was typed.
class WorldEditorForm {
public:
    enum class Mode { Add, Edit, Duplicate };
    WorldEditorForm(Terminal& terminal, Mode mode, const wevel::WorldRecord& world);
    // A world the user cannot change: shown, with `note` saying why.
    void setReadOnly(QString note) { readOnly_ = std::move(note); }
    // The warnings about the world's name among the others (nameWarnings).
    // The file the world is stored in, which the note on passwords names.
    void setStoredIn(QString file) { storedIn_ = std::move(file); }
    void setNameCheck(std::function<std::vector<std::string>(const wevel::WorldRecord&)> check)
    {
        nameCheck_ = std::move(check);
    }

    // The world as the user left it; nothing when the editing was dropped
    // (or a signal ends the tool: Terminal::endingSignal() says so).
    std::optional<wevel::WorldRecord> run();

private:
    enum Field { Type, Name, Character, Password, Confirm, Host, Port, Secure, Direct, Echo, Address, File, kFields };
    void draw();
    wevel::WorldRecord world() const;
    // The error that keeps the world from being kept, and its field.
    std::optional<std::pair<QString, Field>> problem() const;
    bool changed() const;
    // The Type field: the next of the client's types.
    void nextKnownType();
    // The window's label of a field, its Alt key marked.
    static QString label(int field);
    bool isSwitch(int field) const { return field == Secure || field == Direct || field == Echo; }

    Terminal& terminal_;
    Mode mode_;
    std::optional<wevel::WorldRecord> base_;
    wevel::WorldOptions baseOptions_;
    std::array<LineEditor, kFields> fields_;
    std::array<bool, 3> switches_{};
    std::array<std::string, kFields> initial_;
    std::array<bool, 3> initialSwitches_{};
    int focus_ = Name;
    QString error_;
    QString readOnly_;
    std::function<std::vector<std::string>(const wevel::WorldRecord&)> nameCheck_;
    QString storedIn_ = QStringLiteral("~/.wevelrc");
};
