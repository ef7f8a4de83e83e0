#include "WorldTableView.h"

#include <QPainter>
#include <QStyle>

WorldTableView::WorldTableView(QWidget* parent) : QTableView(parent) {}

void WorldTableView::setPlaceholderText(const QString& text)
{
    placeholder_ = text;
    describe();
    viewport()->update();
}

void WorldTableView::setProblem(const QString& text)
{
    problem_ = text;
    describe();
}

void WorldTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    if (!model)
        return;
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &WorldTableView::describe);
    connect(model, &QAbstractItemModel::modelReset, this, &WorldTableView::describe);
    describe();
}

bool WorldTableView::isEmpty() const
{
    return !model() || model()->rowCount() == 0;
}

// An empty table reads as an empty table: its description then says how to
// fill it.
void WorldTableView::describe()
{
    if (!description_)
        description_ = accessibleDescription();
    QString wanted = *description_;
    for (const QString& first : {isEmpty() ? placeholder_ : QString(), problem_})
        if (!first.isEmpty())
            wanted = wanted.isEmpty() ? first : first + QLatin1Char(' ') + wanted;
    if (accessibleDescription() != wanted)
        setAccessibleDescription(wanted);
}

void WorldTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    if (isEmpty() && !placeholder_.isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
    }
    if (!hasFocus())
        return;
    // A 2-pixel frame in a colour that stands out from what it surrounds:
    // around the current row, or the whole table when no row is current.
    QRect frame = viewport()->rect();
    QColor colour = palette().color(QPalette::Highlight);
    const QModelIndex current = currentIndex();
    if (current.isValid() && !isEmpty()) {
        const QModelIndex first = model()->index(current.row(), 0);
        const QModelIndex last = model()->index(current.row(), model()->columnCount() - 1);
        frame = visualRect(first).united(visualRect(last));
        frame.setLeft(0);
        frame.setRight(viewport()->width() - 1);
        if (selectionModel() && selectionModel()->isRowSelected(current.row(), {}))
            colour = palette().color(QPalette::HighlightedText);
    }
    QPen pen(colour, 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
}

void WorldTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void WorldTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void WorldTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The frame spans the whole row, wider than the cells Qt repaints.
    viewport()->update();
}
