#pragma once

#include <QList>
#include <QObject>

class ConnectionTestDialog;
class QAction;
class QLabel;
class QLineEdit;
class QPoint;
class WorldTableModel;
class WorldTableView;
namespace wevel {
class EditSession;
}

// The window's world list: the table over the session's worlds, the filter
// above it and its count, which world is selected, and the tools of a
// world: copy and paste of world lines, Test Connection and the menu of a row.
//
// Rows handed in and out are the session's, whatever the filter hides.
class WorldListPanel : public QObject {
    Q_OBJECT
public:
    WorldListPanel(wevel::EditSession& session, WorldTableView* table, WorldTableModel* model, QLineEdit* filter,
                   QLabel* count, QObject* parent);

    // The selected world's row, or -1.
    int selectedRow() const;
    // Selects the row and scrolls it into view; a row out of range clears
    // the selection. A row the filter hides is shown by clearing the filter.
    void showRow(int row);
    // Where the selected world goes one row up (step -1) or down (+1), or
    // -1 when it cannot go: no world selected; a filter on, as the world
    // would jump over worlds the user cannot see; or a world of a file the
    // user cannot change in the way.
    int moveTarget(int step) const;
    // Puts the keys in the filter, its text selected (Ctrl+F).
    void focusFilter();

    // The window's controls that act on the selected world, each kept on
    // exactly when it can act (a QAction or a QWidget each): `selected`
    // while a world is selected, `changeable` while that world is one the
    // user can change, `up` and `down` while it may move that way.
    struct WorldControls {
        QList<QObject*> selected, changeable, up, down;
    };
    void setWorldControls(WorldControls controls);

    // The row menu: Edit…, then `rowActions`, copy and paste, Test
    // Connection…, then `moveActions`.
    void setMenuActions(QList<QAction*> rowActions, QList<QAction*> moveActions);

signals:
    // Edit… in the row menu.
    void editRequested();
    // Paste found no world line on the clipboard.
    void nothingPasted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter(const QString& text);
    // An empty table says why it is empty, and what to do.
    void updatePlaceholder(const QString& filterText);
    void updateCount();
    void updateControls();
    // The selected worlds' lines on the clipboard, with or without passwords.
    void copyWorlds(bool withPassword);
    // The world lines on the clipboard, read as the client reads them, as
    // new worlds after the selected one.
    void pasteWorlds();
    void showMenu(const QPoint& position, bool fromKeyboard);
    // The menu opened by the Menu key or Shift+F10.
    void showMenuFromKeyboard();
    // Tests whether the selected world's server answers, in a window of its own.
    void testConnection();

    wevel::EditSession& session_;
    WorldTableView* table_;
    WorldTableModel* model_;
    QLineEdit* filter_;
    QLabel* count_;
    QString saidCount_; // the count last said aloud
    QAction* copy_ = nullptr;
    QAction* copyWithPassword_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* testConnection_ = nullptr;
    ConnectionTestDialog* connectionDialog_ = nullptr;
    WorldControls controls_;
    QList<QAction*> rowActions_;
    QList<QAction*> moveActions_;
};
