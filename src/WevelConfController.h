#pragma once

#include "AtomicFile.h"
#include "FileStamp.h"
#include "ScriptDocument.h"
#include "ScriptMerge.h"
#include "ScriptReader.h"
#include "ScriptSettings.h"
#include "SettingChange.h"
#include "WorldRecord.h"
#include "WorldTableModel.h"

#include <QMainWindow>
#include <QProgressDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ConnectionTestDialog;
class QAbstractButton;
class QFileDialog;
class QMessageBox;
class QUndoStack;
class WorldEditor;
namespace Ui {
class WevelConfWindow;
}

// The one controller of wevelconf: it owns the world list, the settings
// and the undo stack, reads ~/.wevelrc into the window when it opens, and
// writes it back on Save. The world editor, the byte-exact fields and the
// messages are widgets of their own; what stays here is what needs the
// state (the table, reading, writing and its questions, the main window's
// actions, undo), in one section each.
class WevelConfController : public QMainWindow, public WorldTableDataSource {
    Q_OBJECT
public:
    explicit WevelConfController(QWidget* parent = nullptr);
    ~WevelConfController() override;

    // The world table's data source.
    int numberOfRowsInTableView() const override;
    std::string_view objectValueForTableColumn(std::string_view identifier,
                                               int rowIndex) const override;
    bool isRowReadOnly(int rowIndex) const override;

    const std::vector<wevel::WorldRecord>& worlds() const { return arrayWorlds; }
    // ~/.wevelrc with "~" expanded.
    static std::string scriptPath();

public slots:
    // Main window
    void deleteWorld();
    void moveWorldUp();
    void moveWorldDown();
    void browseForFolder();
    // The script folder as a path on disk, or empty when the field is.
    QString scriptFolderPath() const;
    void openPanelDidEnd(QFileDialog* sheet, int returnCode);
    void cancelConfig();
    // SIGTERM, SIGINT or SIGHUP, read by the event loop: ends the tool like
    // Cancel. A Save under way has ended or failed by then.
    void endBySignal(int signalNumber);
    // Writing
    void saveConfig();
    // Shows what Save would change, line by line, without saving.
    void reviewChanges();
    // World editor
    void addWorld();
    void duplicateWorld();
    void editWorld();
    void browseForWorldFile();
    void onWorldOK();
    void onWorldCancel();

protected:
    void showEvent(QShowEvent* event) override;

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
    void applyFilter(const QString& text);
    wevel::ScriptSettings currentSettings() const;

    // Reading
    void awakeFromNib();
    // What the window says while the script read has a line where the
    // client stops reading; empty when it has none.
    QString stopLineMessage() const;
    // The settings the client reads, into their controls.
    void showScriptSettings(const wevel::ScriptSettings& settings);
    void setScriptFolder(std::string_view folder);
    void setSwitch(wevel::Switch which, bool on);
    void selectChoice(wevel::Choice which, std::string_view title);

    // Writing
    // What a Save must ask before it writes; nothing when the user goes back
    // or no answer could let it write.
    std::optional<wevel::SaveOptions> askBeforeWriting();
    // The script as another program left it, and the window's changes
    // merged into it: what a Save writes once the script changed on disk.
    struct ScriptOnDisk {
        wevel::ScriptRead read;
        wevel::MergedScript merged;
        wevel::FileStamp stamp;
        // What the backup holds instead of the version on disk: the script
        // as the window read it, when that version looked half written.
        std::optional<std::string> backup{};
    };
    // Asks before merging into a version in which the other program made
    // the client stop reading early; true to go on.
    bool acceptStopInTheirVersion(const wevel::ScriptDocument& theirs);
    enum class PartialAnswer { KeepWindows, Merge, Back };
    PartialAnswer askAboutPartialVersion(const wevel::VersionOnDisk& version);
    // A Save refused for want of a lock or of a file's attributes: asks
    // whether to go on without, and says so in `how`. False to go back.
    bool askToSaveAnyway(const wevel::FileError& error, wevel::SaveOptions& how);
    // Called while a Save waits for another window's lock: shows the wait
    // in `dialog` (made on the first call), with a way to stop it, and keeps
    // the application alive meanwhile. False once the user stopped waiting
    // or a signal ends the tool.
    bool keepWaitingForLock(std::unique_ptr<QProgressDialog>& dialog);
    // Reads the script as it now is and merges the window's changes into
    // it, asking only where both changed the same setting or world. False
    // when the user went back to the window or reloaded it from disk.
    bool mergeScriptOnDisk(std::optional<ScriptOnDisk>& onDisk, const wevel::ScriptSettings& settings);
    enum class ConflictAnswer { KeepMine, KeepTheirs, Reload, Back };
    ConflictAnswer askAboutConflicts(const std::vector<wevel::MergeConflict>& conflicts);
    // Shows the script as it now is on disk, dropping the window's changes.
    void reloadScript();
    // What the user can do about a Save that failed, as the end of a message.
    QString whatToDoAbout(const wevel::FileError& error) const;
    // Takes the script as it now stands on disk for the one this window read.
    void rememberScriptOnDisk();
    // Whether every file the script loads still holds what was read.
    bool loadedFilesStillHold(const wevel::ScriptDocument& doc) const;
    // Whether each of `files` (loaded files that hold a change) can be
    // replaced; if not, says why and nothing is written.
    bool checkLoadedFiles(const wevel::ScriptDocument& doc, const std::vector<std::uint32_t>& files);
    // Saves the loaded files that hold a change, before the script.
    struct LoadedFilesSaved {
        bool failed = false;        // said so; the Save stops
        bool changedOnDisk = false; // none replaced: another program wrote one
        QStringList saved;          // the files replaced, as the user knows them
    };
    LoadedFilesSaved saveLoadedFiles(const wevel::ScriptDocument& doc, const std::vector<std::uint32_t>& files,
                                     const wevel::ScriptSettings& now, const std::vector<wevel::WorldRecord>& worlds);
    bool askReplaceReadOnly(const wevel::SaveFindings& found);
    bool askBreakLinks(const wevel::SaveFindings& found);
    bool askSaveWithoutBackup(const wevel::SaveFindings& found);
    bool ask(const QString& title, const QString& text, const QString& proceed);
    // Shows `box` (with a Cancel button), whose default and Escape answer
    // is going back to the window; the button clicked, or none when the user
    // went back or a signal ended the tool meanwhile.
    QAbstractButton* askOrGoBack(QMessageBox& box);
    void removeLeftovers();
    void terminate(int exitCode);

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
    // The warning about the folder (one that does not exist, or begins with
    // a space), under the worlds: appearing, it moves no row of the table
    // from under the pointer.
    void updateFolderWarning();
    // How many worlds the filter shows, of how many.
    void updateFilterCount();
    // After a dialog or question closes: the keys back on this window, and
    // the focus drawn, as after a key press, so the user sees where it is.
    void showFocusAt(QWidget* widget);
    // Column widths from the font and the values: the host and the name take the room.
    void fitTableColumns();
    // Opens at a size that shows the settings and a good number of worlds,
    // never larger than the screen the window is on.
    void fitToScreen();
    // The settings whole whenever the window leaves the worlds a few rows;
    // only a window too low for both scrolls the settings.
    void fitSettingsHeight();
    // Main window: undo, and what is not saved yet. Every change the user
    // makes goes on the undo stack; it is clean exactly when the window
    // shows what it loaded.
    enum class Setting { Visual = 1, More, Redef, ISize, Matching, Folder };
    static constexpr std::size_t kSettingCount = 6;
    void setUpUndo();
    SettingChange::Value settingValue(Setting which) const;
    void showSetting(Setting which, const SettingChange::Value& value);
    void recordSetting(Setting which);
    QString settingChangeText(Setting which, const SettingChange::Value& value) const;
    void pushWorldChange(const QString& text, std::function<void()> undo, std::function<void()> redo);
    void insertWorldAt(int row, const wevel::WorldRecord& world);
    void removeWorldAt(int row);
    void replaceWorldAt(int row, const wevel::WorldRecord& world);
    void moveWorldAt(int from, int to);
    // Moves the world at `from` so that it ends at `to`; `text` names the
    // change, with %1 for the world.
    void moveWorld(int from, int to, const QString& text);
    // Whether the world at `from` may end at `to`: no world of a file the
    // user cannot change is among those it passes, since those files keep
    // their lines where they are.
    bool canMoveWorld(int from, int to) const;
    // The files the worlds come from and the loads that could not be
    // followed, as one message; empty when there is nothing to say.
    QString loadNotesText() const;
    // Edit…, Duplicate…, Delete and the arrows are on exactly when they can act.
    void updateWorldActions();
    static QString worldLabel(const wevel::WorldRecord& world);
    // True when the window may quit without saving; asks first when
    // something is unsaved. Save, chosen there, saves and quits by itself.
    bool mayQuitWithoutSaving();

    // World editor
    void setUpWorldEditor();
    // Shows the editor until OK or Cancel, then gives the keys back to the
    // worlds.
    void runWorldEditor();
    // A name like `name` that no world has, nor any of `alsoTaken`.
    std::string unusedWorldName(std::string_view name, const std::vector<wevel::WorldRecord>& alsoTaken = {}) const;

    // World tools: copy, paste, the row's menu
    void setUpWorldTools();
    // The selected worlds' lines on the clipboard, with or without passwords.
    void copyWorlds(bool withPassword);
    // The world lines on the clipboard, read as the client reads them, as
    // new worlds after the selected one.
    void pasteWorlds();
    void showWorldMenu(const QPoint& position);
    // Tests whether the selected world's server answers, in a window of its own.
    void testConnection();

    std::unique_ptr<Ui::WevelConfWindow> ui;
    WorldEditor* editor_ = nullptr;
    WorldTableModel* model_ = nullptr;
    QUndoStack* undoStack_ = nullptr;
    QAction* actionUndo_ = nullptr;
    QAction* actionRedo_ = nullptr;
    QAction* actionCopyWorld_ = nullptr;
    QAction* actionCopyWithPassword_ = nullptr;
    QAction* actionPasteWorld_ = nullptr;
    QAction* actionTestConnection_ = nullptr;
    ConnectionTestDialog* connectionDialog_ = nullptr;
    // What each setting showed when its last change was recorded.
    std::array<SettingChange::Value, kSettingCount> recorded_;
    // Whether the message shown still has its problem; empty for a message
    // that stays until the next one.
    std::function<bool()> statusStands_;
    bool fitted_ = false;      // the window has had its opening size
    bool asking_ = false;      // the unsaved-changes question is open
    bool reading_ = false;     // the script is being read into the controls: no change of the user's
    bool terminating_ = false; // Save or Cancel has ended the tool
    std::vector<wevel::WorldRecord> arrayWorlds;
    bool bAddWorld = false;
    // The script as it was read: the template of its own Save, which writes
    // back every byte the user did not change.
    wevel::ScriptDocument script_;
    // No script was there to read: Save makes one from the template.
    bool scriptMissing_ = false;
    // The script as it was read, to notice a change made by someone else.
    wevel::FileStamp readStamp_;
    // The editor's row: the world edited, or where OK adds the new one.
    int editorRow_ = -1;
};
