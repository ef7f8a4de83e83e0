#pragma once

#include "WorldOptions.h"
#include "WorldRecord.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ByteLineEdit;
class ConnectionTest;
class QAction;
class QLineEdit;
namespace Ui {
class WorldEditor;
}

// The world editor: one world in fields, given back as OK would store it.
// It never sees the world list: whoever opens it owns the worlds, hands in
// what it needs to know about them, and decides what OK and Cancel do.
// It is one of the longer classes because a dialog with a dozen fields each
// needs its checks said beside the field, the password's masking, a world
// line pasted into it, its connection test and its fit to the screen; what
// is not about its widgets (a world from the fields, the checks' rules) is
// in the core.
class WorldEditor : public QDialog {
    Q_OBJECT
public:
    // Add: a new world. Duplicate: a copy of a world, added as a new one.
    // Edit: a world of the list, changed in place.
    enum class Mode { Add, Duplicate, Edit };
    // What the client would make of the world's name among the other worlds
    // (taken, or "default"), one warning a line.
    using NameCheck = std::function<std::vector<std::string>(const wevel::WorldRecord&)>;

    explicit WorldEditor(QWidget* parent = nullptr);
    ~WorldEditor() override;

    void setNameCheck(NameCheck check);

    // Shows `base` for a fresh visit: no error, the password hidden, the
    // title and the focus as `mode` wants them. Edit and Duplicate change
    // `base` only where the user does; Add builds a new world.
    void setWorld(const wevel::WorldRecord& base, Mode mode);
    Mode mode() const { return mode_; }

    // A world that lives in a file the user cannot change is shown, not
    // edited: every field read-only, OK off, and `reason` said. An empty
    // reason makes the fields editable again.
    void setReadOnly(const QString& reason);
    bool isReadOnly() const { return readOnly_; }

    // The world as OK would store it.
    wevel::WorldRecord world() const;

    // Whether world() may be stored as it is; if not, shows why beside the
    // field at fault, which takes the focus.
    bool check();

    // The file the world is stored in, as the user knows it: the note
    // under the password names it.
    void setStoredIn(const QString& file);

    // Back in the editor to give the world another name: the name field
    // has the focus, its text selected to be typed over.
    void chooseAnotherName();

    // A chooser for the file the client loads with the world. The client
    // looks a file up in the script folder first, so the chooser starts in
    // `scriptFolder` (the home folder when empty), and a file chosen inside
    // it is named from there.
    void chooseFile(const QString& scriptFolder);

    // The password in clear, or masked, in both password fields (Ctrl+H).
    void setPasswordShown(bool shown);

signals:
    void okClicked();
    void cancelClicked();
    void browseFileClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The client's world types, each with a line on what it is for.
    void fillTypes();
    // What check() would refuse, and at which field; nothing when OK may store.
    struct Problem {
        QString message;
        QWidget* field = nullptr;
    };
    std::optional<Problem> problem() const;
    void fill(const wevel::WorldRecord& world);
    void showPassword(bool shown);
    void updateWarning();
    void showError(const QString& message, QWidget* field);
    // Wide enough to show the longest value whole, high enough for every
    // message, within the screen.
    void fitToContents();
    // Taller, within the screen, when the messages need more room than the
    // fields' area has.
    void growForMessages();
    // Fills the form from a world line on the clipboard; false when it holds none.
    bool pasteWorldLine();
    // Whether any field differs from what the editor opened with.
    bool isChanged() const;
    QLineEdit* fieldFor(wevel::WorldKey key) const;
    // Test Connection starts a test of the host and port shown, or stops
    // the one under way; its result stays beside the port until the host,
    // the port or the secure option changes.
    void toggleConnectionTest();
    void showConnectionResult(const QString& text);
    void dropConnectionTest();

    std::unique_ptr<Ui::WorldEditor> ui;
    ByteLineEdit* textType_ = nullptr; // the type box's field, made here
    QAction* actionShowPassword_ = nullptr;
    ConnectionTest* connectionTest_ = nullptr;
    NameCheck nameCheck_;
    Mode mode_ = Mode::Add;
    // The world the editor opened with (edit, duplicate), which world()
    // changes only where the user did; none for a new world.
    std::optional<wevel::WorldRecord> base_;
    // The world as the fields showed it on opening.
    wevel::WorldRecord opened_;
    // The options it opened with: flag words stay as written unless the
    // user changes one.
    wevel::WorldOptions baseOptions_;
    QString warning_;                // the last warning announced
    QWidget* errorField_ = nullptr; // the field the error is about
    // Whether the error shown still stands; it goes the moment it does not.
    std::function<bool()> errorStands_;
    // The fields the user has left (or all, once OK was pressed): a field's
    // warnings wait until then, so typing a name does not warn of a port
    // not yet reached.
    QSet<const QWidget*> left_;
    bool readOnly_ = false;
};
