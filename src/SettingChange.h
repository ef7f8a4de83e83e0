#pragma once

#include <QUndoCommand>
#include <functional>
#include <string>
#include <variant>

// A change the user made to one of the window's settings controls, kept
// for undo. The control already shows the new value when the change is
// recorded, so the first redo does nothing. Changes of one control that
// follow each other are one step, and a step that brings the control back
// to where it was is dropped: ticking a box twice leaves nothing to undo
// and nothing unsaved.
class SettingChange : public QUndoCommand {
public:
    // A check state or a pop-up index, or the bytes of a text field.
    using Value = std::variant<int, std::string>;
    // Shows a value in the control, without recording it again.
    using Apply = std::function<void(const Value&)>;

    SettingChange(int control, const QString& text, Value before, Value after, Apply apply);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    int control_;
    Value before_;
    Value after_;
    Apply apply_;
    bool shown_ = true;
};
