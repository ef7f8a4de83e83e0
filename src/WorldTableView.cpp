/*
 * Extends QTableView with three features that depend on whether the model has rows. It paints a
 * centred placeholder over an empty viewport. It builds an accessible description by putting the
 * problem text and the placeholder in front of the one the layout gave. It sizes columns from
 * samples and shares. The description is rebuilt when rows are inserted, removed or reset, and
 * when the placeholder or problem changes. Widths are recomputed on resize, font or style change,
 * and when new fits are set. Focus and current-index changes repaint the viewport, because
 * paintEvent frames the current row only while focused.
 */
#include "WorldTableView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

WorldTableView::WorldTableView(QWidget* parent) : QTableView(parent) {}

void WorldTableView::setPlaceholderText(const QString& text)
{
    placeholder_ = text;
    // The placeholder counts in the description only while the table is empty; the repaint shows
    // or replaces the centred text.
    describe();
    viewport()->update();
}

void WorldTableView::setProblem(const QString& text)
{
    problem_ = text;
    // No repaint here: the problem is only told to assistive technology, never drawn.
    describe();
}

void WorldTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // The base call comes first so that describe sees the new model; a null model leaves nothing
    // to connect and the description as it was.
    if (!model)
        return;
    // Each of these can change whether the table is empty, which decides whether the placeholder
    // joins the description.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &WorldTableView::describe);
    connect(model, &QAbstractItemModel::modelReset, this, &WorldTableView::describe);
    describe();
}

bool WorldTableView::isEmpty() const
{
    // A table with no model counts as empty, so the placeholder shows before any model is set.
    return !model() || model()->rowCount() == 0;
}

// An empty table reads as an empty table: its description then says how to
// fill it.
void WorldTableView::describe()
{
    // The first call keeps the layout's description before anything is added to it; later calls
    // rebuild from that copy, so prefixes never pile up.
    if (!description_)
        description_ = accessibleDescription();
    QString wanted = *description_;
    // The placeholder is put in front first, then the problem before it. For example, base
    // "Worlds.", placeholder "Add a world." and problem "Port missing." on an empty table give
    // "Port missing. Add a world. Worlds.".
    for (const QString& first : {isEmpty() ? placeholder_ : QString(), problem_})
        if (!first.isEmpty())
            wanted = wanted.isEmpty() ? first : first + QLatin1Char(' ') + wanted;
    // Set only when it differs, so repeated calls with nothing changed leave the description
    // untouched.
    if (accessibleDescription() != wanted)
        setAccessibleDescription(wanted);
}

void WorldTableView::setColumnFits(const QList<ColumnFit>& fits)
{
    fits_ = fits;
    // A stretched last section would override the width fitColumns gives it; Interactive lets
    // fitColumns set each covered column and the user drag it.
    horizontalHeader()->setStretchLastSection(false);
    for (int column = 0; column < fits_.size(); ++column)
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
    fitColumns();
}

void WorldTableView::fitColumns()
{
    // Columns beyond the fits, or beyond the model's columns, are never resized.
    if (!model() || fits_.isEmpty())
        return;
    const QFontMetrics cellFont(font());
    const QFontMetrics headingFont(horizontalHeader()->font());
    const int padding = 3 * cellFont.averageCharWidth();
    QList<int> widths;
    int fixed = 0;
    int shares = 0;
    for (int column = 0; column < fits_.size() && column < model()->columnCount(); ++column) {
        const QString heading = model()->headerData(column, Qt::Horizontal).toString();
        // The least width is the wider of the sample in the cell font and the heading in the
        // header font, plus the extra pixels and the padding.
        const int least = std::max(cellFont.horizontalAdvance(fits_[column].sample),
                                   headingFont.horizontalAdvance(heading))
                          + fits_[column].extra + padding;
        widths << least;
        // Fixed columns take their least width off the viewport; shared columns only add their
        // shares here.
        if (fits_[column].share == 0)
            fixed += least;
        else
            shares += fits_[column].share;
    }
    // What is left is dealt out in column order: each shared column takes its share of the
    // remainder, then remainder and shares shrink. With 600 left and shares 1 and 2, the first
    // gets 600*1/3 = 200 and the second gets 400*2/2 = 400. A column whose least width is larger
    // keeps it and leaves less for later ones.
    int left = viewport()->width() - fixed;
    for (int column = 0; column < widths.size(); ++column) {
        const int share = fits_[column].share;
        if (share > 0) {
            const int width = std::max(widths[column], shares > 0 ? left * share / shares : 0);
            left -= width;
            shares -= share;
            widths[column] = width;
        }
        // Fixed columns get exactly their least width.
        horizontalHeader()->resizeSection(column, widths[column]);
    }
}

void WorldTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The shared columns follow the viewport width, so every resize recomputes them.
    fitColumns();
}

void WorldTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Both change the font metrics the least widths are measured with.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitColumns();
}

void WorldTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    // Drawn after the base paint, so the text lies over the empty grid, 12 pixels in from each
    // edge.
    if (isEmpty() && !placeholder_.isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
    }
    // Without focus there is no frame.
    if (!hasFocus())
        return;
    // A 2-pixel frame in a colour that stands out from what it surrounds:
    // around the current row, or the whole table when no row is current.
    QRect frame = viewport()->rect();
    QColor colour = palette().color(QPalette::Highlight);
    const QModelIndex current = currentIndex();
    // With no valid current index or no rows, the frame stays around the whole viewport.
    if (current.isValid() && !isEmpty()) {
        const QModelIndex first = model()->index(current.row(), 0);
        const QModelIndex last = model()->index(current.row(), model()->columnCount() - 1);
        // The frame takes the row's height from its first and last cells, then spans the full
        // viewport width, past the last column and across columns scrolled out of sight.
        frame = visualRect(first).united(visualRect(last));
        frame.setLeft(0);
        frame.setRight(viewport()->width() - 1);
        // A selected row is already filled with the highlight colour, so its frame uses the
        // highlighted-text colour instead.
        if (selectionModel() && selectionModel()->isRowSelected(current.row(), {}))
            colour = palette().color(QPalette::HighlightedText);
    }
    QPen pen(colour, 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen is centred on the rectangle's edge; insetting by 1 keeps both pixels inside
    // the viewport.
    painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
}

void WorldTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The frame depends on focus, so gaining or losing it repaints the whole viewport to add or
    // remove the frame.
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
