#include "WorldTableView.h"

#include "Contrast.h"
#include "WorldTableModel.h"

#include <QAccessible>
#include <QEvent>
#include <algorithm>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <utility>
#include <QStyle>

namespace {

// Of `choices`, the colour with the highest contrast to `back`.
QColor contrasting(const QColor& back, std::initializer_list<QColor> choices)
{
    const auto contrast = [&](const QColor& c) { return Contrast::ratio(c, back); };
    return *std::max_element(choices.begin(), choices.end(),
                             [&](const QColor& x, const QColor& y) { return contrast(x) < contrast(y); });
}

} // namespace

WorldTableView::WorldTableView(QWidget* parent) : QTableView(parent)
{
    fitRowHeight();
}

void WorldTableView::fitRowHeight()
{
    // A line of text and the padlock with a little air, not the style's
    // roomy default: more worlds in view.
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int height = std::max(fontMetrics().height(), icon) + fontMetrics().height() / 3 + 2;
    verticalHeader()->setMinimumSectionSize(std::min(verticalHeader()->minimumSectionSize(), height));
    verticalHeader()->setDefaultSectionSize(height);
}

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
    // New values may want wider columns; a filter shows no new values.
    if (auto* worlds = qobject_cast<WorldTableModel*>(model))
        connect(worlds, &WorldTableModel::filterAboutToChange, this, [this] { filtering_ = true; });
    // Only new values widen a column, and a removed or edited one never
    // narrows it while the window is open: columns that jump at each change
    // move what the user is about to click.
    const auto valuesChanged = [this] {
        if (!std::exchange(filtering_, false)) {
            const std::optional<QList<int>> before = natural_;
            forgetWidths();
            if (before) {
                QList<int> now = naturalWidths();
                for (int column = 0; column < now.size() && column < before->size(); ++column)
                    now[column] = std::max(now[column], before->at(column));
                natural_ = now;
            }
        }
        fitColumns();
    };
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, valuesChanged);
    connect(model, &QAbstractItemModel::modelReset, this, valuesChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, valuesChanged);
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

void WorldTableView::setColumnFits(const QList<ColumnFit>& fits)
{
    fits_ = fits;
    forgetWidths();
    QHeaderView* header = horizontalHeader();
    header->setStretchLastSection(false);
    for (int column = 0; column < fits_.size(); ++column)
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    // A width set by anyone but the table itself is the user's.
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (!fitting_)
                    userWidths_[column] = width;
            });
    fitColumns();
}

QList<int> WorldTableView::leastWidths() const
{
    const QFontMetrics cellFont(font());
    const QFontMetrics headingFont(horizontalHeader()->font());
    const int padding = 3 * cellFont.averageCharWidth();
    QList<int> widths;
    for (int column = 0; column < fits_.size() && model() && column < model()->columnCount(); ++column) {
        // A hidden column takes no room.
        if (isColumnHidden(column)) {
            widths << 0;
            continue;
        }
        const QString heading = model()->headerData(column, Qt::Horizontal).toString();
        widths << std::max(cellFont.horizontalAdvance(fits_[column].sample), headingFont.horizontalAdvance(heading))
                      + fits_[column].extra + padding;
    }
    return widths;
}

QList<int> WorldTableView::naturalWidths() const
{
    if (natural_)
        return *natural_;
    // Qt looks at the rows in view and a thousand more, so a long list costs
    // no more than a short one.
    QList<int> widths = leastWidths();
    const int padding = QFontMetrics(font()).averageCharWidth();
    if (model() && model()->rowCount() > 0)
        for (int column = 0; column < widths.size(); ++column)
            if (!isColumnHidden(column))
                widths[column] = std::max(widths[column], sizeHintForColumn(column) + padding);
    natural_ = widths;
    return widths;
}

QSize WorldTableView::sizeHint() const
{
    constexpr int kRows = 12;
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int w : naturalWidths())
        width += w;
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height() + kRows * rowHeight;
    return {std::max(width, QTableView::sizeHint().width()), height};
}

void WorldTableView::fitColumns()
{
    if (!model() || fits_.isEmpty())
        return;
    const QList<int> least = leastWidths();
    QList<int> widths = naturalWidths();
    // The user's widths stand; the other columns share what is left. The
    // vertical scroll bar's room is kept whether or not it shows, so that
    // a filter that hides it does not widen every column.
    int room = viewport()->width();
    if (!verticalScrollBar()->isVisible() && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this))
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int shares = 0;
    int wanted = 0;
    for (int column = 0; column < widths.size(); ++column) {
        if (userWidths_.contains(column)) {
            room -= userWidths_.value(column);
            continue;
        }
        wanted += widths[column];
        if (fits_[column].share > 0)
            shares += fits_[column].share;
    }
    int left = room - wanted;
    if (left > 0) {
        // Room to spare: to the columns with a share.
        for (int column = 0; column < widths.size() && shares > 0; ++column) {
            const int share = fits_[column].share;
            if (share > 0 && !userWidths_.contains(column)) {
                const int more = left * share / shares;
                widths[column] += more;
                left -= more;
                shares -= share;
            }
        }
    } else if (left < 0) {
        // Too little: the columns with a share give way, down to their samples.
        int slack = 0;
        for (int column = 0; column < widths.size(); ++column)
            if (fits_[column].share > 0 && !userWidths_.contains(column))
                slack += widths[column] - least[column];
        const int cut = std::min(-left, slack);
        int cutLeft = cut;
        for (int column = 0; column < widths.size() && slack > 0; ++column)
            if (fits_[column].share > 0 && !userWidths_.contains(column)) {
                const int give = widths[column] - least[column];
                const int less = static_cast<int>(static_cast<long long>(cut) * give / slack);
                widths[column] -= std::min(less, cutLeft);
                cutLeft -= std::min(less, cutLeft);
            }
    }
    fitting_ = true;
    for (int column = 0; column < widths.size(); ++column)
        if (!isColumnHidden(column))
            horizontalHeader()->resizeSection(column, userWidths_.value(column, widths[column]));
    fitting_ = false;
}

bool WorldTableView::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    // The viewport narrows when a vertical scroll bar appears (in some
    // styles it takes room of its own): the last column must not hide behind it.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return handled;
}

void WorldTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void WorldTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitRowHeight();
        forgetWidths();
        fitColumns();
    }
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
        // On a selected row, whichever of the text colours stands out more
        // from the selection's colour: a pale frame on a pale blue is lost.
        if (selectionModel() && selectionModel()->isRowSelected(current.row(), {}))
            colour = contrasting(palette().color(QPalette::Highlight),
                                 {palette().color(QPalette::Text), palette().color(QPalette::HighlightedText)});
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
    // The table tells assistive technology of its own focus only; the cell
    // the keys act on is told after it, so a screen reader reads the world.
    if (QAccessible::isActive() && currentIndex().isValid())
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QModelIndex current = currentIndex();
                if (!hasFocus() || !current.isValid())
                    return;
                QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
                QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
                QAccessibleInterface* cell = cells ? cells->cellAt(current.row(), current.column()) : nullptr;
                const int child = cell ? table->indexOfChild(cell) : -1;
                if (child < 0)
                    return;
                QAccessibleEvent focus(this, QAccessible::Focus);
                focus.setChild(child);
                QAccessible::updateAccessibility(&focus);
            },
            Qt::QueuedConnection);
}

void WorldTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void WorldTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // A table without the focus tells no focus of a cell: typing in the
    // filter, or a dialog over the window, changes its current row, and a
    // screen reader would take that for the focus leaving the field.
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
    // The frame spans the whole row, wider than the cells Qt repaints.
    viewport()->update();
}

QModelIndex WorldTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    if ((action == MoveHome || action == MoveEnd) && (modifiers & Qt::ControlModifier) && to.isValid())
        return model()->index(to.row(), 0, to.parent());
    return to;
}
