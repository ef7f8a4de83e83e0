#include "UndoActions.h"

#include "EditSession.h"
#include "SessionWords.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

namespace {

// Ctrl+Z and Ctrl+Shift+Z, as on every Linux desktop, and the platform's
// own keys for the same, once each: a key given twice would be ambiguous.
QList<QKeySequence> keysFor(QKeySequence first, QKeySequence::StandardKey standard)
{
    QList<QKeySequence> keys{first};
    for (const QKeySequence& key : QKeySequence::keyBindings(standard))
        if (!keys.contains(key))
            keys << key;
    return keys;
}

} // namespace

UndoActions::UndoActions(wevel::EditSession& session, QWidget* window) : QObject(window), session_(session)
{
    undo_ = new QAction(tr("Undo"), window);
    undo_->setObjectName(QStringLiteral("actionUndo"));
    undo_->setShortcuts(keysFor(QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence::Undo));
    undo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    undo_->setIconText(tr("&Undo"));
    connect(undo_, &QAction::triggered, this, [this] {
        if (!session_.canUndo())
            return;
        const wevel::SessionStep step = *session_.undoStep();
        session_.undo();
        emit stepAnnounced(tr("Undone: %1").arg(SessionWords::stepResult(step, false)));
    });
    redo_ = new QAction(tr("Redo"), window);
    redo_->setObjectName(QStringLiteral("actionRedo"));
    redo_->setShortcuts(keysFor(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo));
    redo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    redo_->setIconText(tr("Red&o"));
    connect(redo_, &QAction::triggered, this, [this] {
        if (!session_.canRedo())
            return;
        const wevel::SessionStep step = *session_.redoStep();
        session_.redo();
        emit stepAnnounced(tr("Redone: %1").arg(SessionWords::stepResult(step, true)));
    });
    window->addActions({undo_, redo_});
    // A field would undo its own typing on Ctrl+Z; the window's undo takes
    // the key in every field of the window, the filter too.
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        if (field->window() == window)
            field->installEventFilter(this);
    update();
}

void UndoActions::update()
{
    // The tool tips say what the keys would undo or redo.
    const auto tip = [](QAction* action, const wevel::SessionStep* step, const QString& doing, const QString& nothing) {
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        action->setEnabled(step != nullptr);
        action->setToolTip(step ? QStringLiteral("%1 (%2)").arg(doing.arg(SessionWords::stepText(*step)), key) : nothing);
    };
    tip(undo_, session_.undoStep(), tr("Undo: %1"), tr("Nothing to undo"));
    tip(redo_, session_.redoStep(), tr("Redo: %1"), tr("Nothing to redo"));
}

bool UndoActions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : {undo_, redo_})
            if (action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
    }
    return QObject::eventFilter(watched, event);
}
