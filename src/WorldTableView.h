#pragma once

#include <QTableView>
#include <optional>

// The world table: says how to add a world while it has none, and frames
// the current row boldly while it has the focus, so a keyboard user sees
// where Return and Delete act.
class WorldTableView : public QTableView {
    Q_OBJECT
public:
    explicit WorldTableView(QWidget* parent = nullptr);

    // Shown in the empty table, and told to assistive technology there.
    void setPlaceholderText(const QString& text);

    // A problem with a world, told to assistive technology first while it
    // stands; empty when there is none.
    void setProblem(const QString& text);

    void setModel(QAbstractItemModel* model) override;

    // How the columns share the width: a column with a share of 0 is as wide
    // as its sample or its heading; the others split what is left by their
    // shares, none narrower than its sample. Kept as the table is resized.
    struct ColumnFit {
        QString sample;
        int share = 0;
        int extra = 0; // pixels beside the text, such as a mark's icon
    };
    void setColumnFits(const QList<ColumnFit>& fits);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool isEmpty() const;
    void describe();
    void fitColumns();

    QString placeholder_;
    QString problem_;
    QList<ColumnFit> fits_;
    std::optional<QString> description_; // the one the layout gives
};
