#pragma once

#include <QUndoCommand>
#include <functional>

// A change of the world list (a world added, edited, deleted or moved),
// kept for undo. The change itself is made by `redo`, also the first time.
class WorldListChange : public QUndoCommand {
public:
    using Step = std::function<void()>;

    WorldListChange(const QString& text, Step undo, Step redo);

    void undo() override;
    void redo() override;

private:
    Step undo_;
    Step redo_;
};
