#pragma once

#include "EditSession.h"
#include "SessionSave.h"
#include "WorldLink.h"
#include "WorldTableModel.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MessageLabel;
class QFileDialog;
class FolderField;
class SettingsPanel;
class UndoActions;
class WindowFit;
class WorldEditor;
class WorldListPanel;
namespace Ui {
class WevelConfWindow;
}

// The window's conductor. The editing session (core/session/EditSession) holds the
// script read, the settings, the world list and the history; the controller
// shows it, turns the user's actions into its calls and words what it
// reports. The settings' controls, the world list, undo, the world editor,
// a Save's questions and the words of every report are classes of their own.
class WevelConfController : public QMainWindow,
                            public WorldTableDataSource,
                            private wevel::EditSession::Observer {
    Q_OBJECT
public:
    explicit WevelConfController(QWidget* parent = nullptr);
    ~WevelConfController() override;

    // The world table's data source.
    int numberOfRowsInTableView() const override;
    std::string_view objectValueForTableColumn(std::string_view identifier,
                                               int rowIndex) const override;
    bool isRowReadOnly(int rowIndex) const override;
    std::vector<std::string> rowProblems(int rowIndex) const override;
    bool startWorldUncertain() const override;

    const std::vector<wevel::WorldRecord>& worlds() const { return session_.worlds(); }
    // ~/.wevelrc with "~" expanded.
    static std::string scriptPath();
    // Opens the world editor on the world a telnet:// or telnets:// link
    // names, as Add does, its name from the host; nothing is added before
    // OK, nor saved before Save.
    void addWorldFromLink(const wevel::WorldLink& link);

public slots:
    // Main window
    void deleteWorld();
    void moveWorldUp();
    void moveWorldDown();
    void browseForFolder();
    void openPanelDidEnd(QFileDialog* sheet, int returnCode);
    void cancelConfig();
    // SIGTERM, SIGINT or SIGHUP, read by the event loop: ends the tool like
    // Cancel. A Save under way has ended or failed by then.
    void endBySignal(int signalNumber);
    // Writing
    void saveConfig();
    // Shows what Save would change, line by line, without saving.
    void reviewChanges();
    // Unsaved changes kept when wevelconf was last ended without Save or
    // Cancel: offered, with the review of what they change, to recover,
    // discard or leave for later. Asked once, after the window first shows.
    void offerKeptChanges();
    // World editor
    void addWorld();
    void duplicateWorld();
    void editWorld();
    void browseForWorldFile();
    void onWorldOK();
    void onWorldCancel();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

signals:
    // Save or Cancel ends the tool with this exit status; main ends the event loop.
    void terminateRequested(int exitCode);

protected:
    // Escape is Cancel, as in a dialog: a key the focused control does not
    // take, so Escape on an open pop-up list only closes the list.
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the window is Cancel.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // State and table
    void init();
    int selectedRow() const;
    // Selects the row and scrolls it into view; a row out of range clears
    // the selection. Rows are the world list's, whatever the filter hides.
    void showRow(int row);

    // Reading
    void awakeFromNib();
    // What stands in the message place while the script is as read: where
    // the client stops reading, the loads it cannot follow; may be empty.
    QString stopLineMessage() const;
    // Everything shown anew from the session: on opening and on a reload.
    void showSession();

    // Writing
    // Words the end of a Save that did not save, and takes the user where
    // the problem is.
    void showSaveReport(const wevel::SaveReport& report);
    void removeLeftovers();
    void terminate(int exitCode);
    // Cancel, once the user let the changes go.
    void quitWithoutSaving();
    // The file of kept changes: removed after a Save or Cancel; written when
    // a signal ends the tool with changes unsaved.
    void dropKept();
    void keepUnsaved();

    // Main window
    // Shows a message under the worlds and announces it. Focus goes to
    // `actOn`, where the user must act next, which then describes the
    // message to assistive technology; without one, to the message itself.
    // `stands`, when given, tells whether the problem is still there: the
    // message goes the moment it says no (after typing, an undo, a move).
    void showStatus(const QString& message, QWidget* actOn = nullptr, std::function<bool()> stands = {});
    // An empty message drops the one shown; the script's stop line, which
    // stands as long as the script read is the window's, is said again then.
    // Drops the message whose problem is gone.
    void recheckStatus();
    // After a dialog or question closes: the keys back on this window, and
    // the focus drawn, as after a key press, so the user sees where it is.
    void showFocusAt(QWidget* widget);
    // Says a change the user made without a word on screen (a world
    // deleted, an undo) to assistive technology, in a note under the worlds
    // that stays until the next change.
    void announce(const QString& words);
    // Undo, Redo and the title's mark of what is not saved yet.
    void updateUndoActions();
    // The session's changes, shown as they are made.
    void settingChanged(wevel::SettingKey key) override;
    void worldInserted(std::size_t row, const std::function<void()>& apply) override;
    void worldRemoved(std::size_t row, const std::function<void()>& apply) override;
    void worldReplaced(std::size_t row, const std::function<void()>& apply) override;
    void worldMoved(std::size_t from, std::size_t to, const std::function<void()>& apply) override;
    void historyChanged() override;
    void sessionReset() override;
    // Moves the world at `from` so that it ends at `to`, when it may: no
    // world of a file the user cannot change is among those it passes, since
    // those files keep their lines where they are.
    void moveWorld(int from, int to, wevel::SessionStep::Origin origin);
    // True when the window may quit without saving; asks first when
    // something is unsaved. Save, chosen there, saves and quits by itself.
    bool mayQuitWithoutSaving();

    // World editor
    // Built on first use: the first paint of the window does without it.
    WorldEditor* worldEditor();
    // Shows the editor until OK or Cancel, then gives the keys back to the
    // worlds.
    void runWorldEditor();

    std::unique_ptr<Ui::WevelConfWindow> ui;
    WorldEditor* editor_ = nullptr;
    WorldTableModel* model_ = nullptr;
    WorldListPanel* list_ = nullptr;
    SettingsPanel* settings_ = nullptr;
    UndoActions* undo_ = nullptr;
    MessageLabel* announcement_ = nullptr;
    bool noticeSaid_ = false;
    // Whether the message shown still has its problem; empty for a message
    // that stays until the next one.
    std::function<bool()> statusStands_;
    std::unique_ptr<WindowFit> fit_;
    std::unique_ptr<FolderField> folder_;
    bool asking_ = false;      // the unsaved-changes question is open
    bool offered_ = false;     // kept changes were looked for
    // The user left kept changes for later: this session leaves their file
    // alone at Save and Cancel.
    bool keptForLater_ = false;
    bool terminating_ = false; // Save or Cancel has ended the tool
    bool bAddWorld = false;
    // The script read, the settings, the world list and their history.
    wevel::EditSession session_;
    // The editor's row: the world edited, or where OK adds the new one.
    int editorRow_ = -1;
};
