#pragma once

#include <QObject>

class QAction;
class QWidget;
namespace wevel {
class EditSession;
}

// The window's Undo and Redo: two actions on the session's history, on the
// keys of every Linux desktop, their tool tips naming the step they would
// undo or redo. Every field of the window gives them Ctrl+Z and
// Ctrl+Shift+Z, so that one key undoes every kind of change wherever the
// focus is; a field's own undo stays on its context menu.
class UndoActions : public QObject {
    Q_OBJECT
public:
    UndoActions(wevel::EditSession& session, QWidget* window);

    QAction* undo() const { return undo_; }
    QAction* redo() const { return redo_; }
    // On or off, and the tool tips, as the history stands now.
    void update();

signals:
    // An undo or a redo was made, in words to announce ("Undone: …").
    void stepAnnounced(const QString& words);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    wevel::EditSession& session_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
};
