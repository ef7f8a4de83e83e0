#pragma once

#include <QCoreApplication>
#include <QString>

class ByteLineEdit;
class MessageLabel;
class QFileDialog;
class QWidget;

// The script folder's field and its warning: the folder as a path on disk,
// what is worth a word about the folder typed, and a folder chosen in the
// chooser put into the field the way the client reads it.
class FolderField {
    Q_DECLARE_TR_FUNCTIONS(FolderField)

public:
    FolderField(ByteLineEdit* field, MessageLabel* warning);

    // The folder as a path on disk, or empty when the field is.
    QString path() const;
    // Shows, or takes down, the warning about the folder in the field;
    // `announce` says a new one aloud.
    void updateWarning(bool announce);
    // Puts the folder chosen into the field, named from the home folder
    // where the field already names it so; a folder the field already shows
    // is no change. A folder that cannot be taken is refused with the
    // message to show, and the field is left as it is.
    QString take(const QString& folder);
    // The chooser of a folder, window-modal over `parent`, open at the
    // folder the field names when there is one; it goes when closed.
    QFileDialog* chooser(QWidget* parent) const;

private:
    ByteLineEdit* field_;
    MessageLabel* warning_;
};
