/*
 * Keeps a control's value before and after a change, with a callback that shows a value in the
 * control. Undo shows the before value. The first redo is skipped through shown_, and later redos
 * show the after value.
 */
#include "SettingChange.h"

SettingChange::SettingChange(int control, const QString& text, Value before, Value after, Apply apply)
    : control_(control), before_(std::move(before)), after_(std::move(after)), apply_(std::move(apply))
{
    setText(text);
}

void SettingChange::undo()
{
    apply_(before_);
}

void SettingChange::redo()
{
    if (shown_) {
        shown_ = false;
        return;
    }
    apply_(after_);
}

int SettingChange::id() const
{
    // Other commands keep the default -1 and never merge.
    return control_;
}

bool SettingChange::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const SettingChange*>(other);
    if (next->control_ != control_)
        return false;
    after_ = next->after_;
    setText(next->text());
    // For example, a box ticked from 0 to 2 and then back to 0 merges into after_ == before_ == 0,
    // so the step is obsolete and is dropped.
    setObsolete(after_ == before_);
    return true;
}
