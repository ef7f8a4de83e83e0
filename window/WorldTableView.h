#pragma once

#include "MessageLabel.h"

#include <QHash>
#include <QTableView>
#include <optional>

// The world table: says how to add a world while it has none, and frames
// the current row boldly while it has the focus, so a keyboard user sees
// where Return and Delete act.
class WorldTableView : public QTableView, public ProblemDescribed {
    Q_OBJECT
public:
    explicit WorldTableView(QWidget* parent = nullptr);

    // Shown in the empty table, and told to assistive technology there.
    void setPlaceholderText(const QString& text);

    // A problem with a world, told to assistive technology first while it
    // stands; empty when there is none.
    void setProblem(const QString& text) override;

    void setModel(QAbstractItemModel* model) override;

    // How the columns share the width. Each is as wide as its values (as far
    // as the table looks; never narrower than its sample or its heading)
    // when there is room; room left over goes to the columns with a share,
    // by their shares; when room is short, those give way first, down to
    // their samples. A width the user drags stays as set while the table
    // lives. Kept as the table is resized.
    struct ColumnFit {
        QString sample;
        int share = 0;
        int extra = 0; // pixels beside the text, such as a mark's icon
    };
    void setColumnFits(const QList<ColumnFit>& fits);

    // Room for a dozen rows, every column as wide as its values.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Coming to the table, the current world is said, not only the table.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Ctrl+Home and Ctrl+End go to the first and the last world, on its
    // name, which says which world it is.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool isEmpty() const;
    void describe();
    void fitColumns();
    // Each column's width when its values are shown whole, and the least it
    // may be given.
    QList<int> naturalWidths() const;
    QList<int> leastWidths() const;
    // The widths change only with the values (a filter shows some of the
    // same ones): looking at a thousand rows for each resize and each
    // filtered letter made start-up and filtering several times slower.
    void forgetWidths() { natural_.reset(); }
    // Rows as high as a line of text and the padlock need.
    void fitRowHeight();

    QString placeholder_;
    QString problem_;
    QList<ColumnFit> fits_;
    QHash<int, int> userWidths_; // column → the width the user dragged it to
    bool fitting_ = false;       // the widths being set are the table's own
    bool filtering_ = false;     // the model's reset is a filter's
    mutable std::optional<QList<int>> natural_;
    std::optional<QString> description_; // the one the layout gives
};
