/*
 * Forwards Qt's undo and redo calls to the two steps given at construction.
 */
#include "WorldListChange.h"

WorldListChange::WorldListChange(const QString& text, Step undo, Step redo)
    : undo_(std::move(undo)), redo_(std::move(redo))
{
    setText(text);
}

void WorldListChange::undo()
{
    undo_();
}

void WorldListChange::redo()
{
    redo_();
}
