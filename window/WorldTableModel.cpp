#include "WorldTableModel.h"

#include "ByteText.h"
#include "FallbackIcons.h"
#include "ScriptReader.h"
#include "WorldOptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QFont>
#include <QStyle>
#include <QIODevice>
#include <QMimeData>
#include <algorithm>

namespace {

const QString kRowMimeType = QStringLiteral("application/x-wevelconf-world-row");

} // namespace

WorldTableModel::WorldTableModel(const WorldTableDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source_(source)
{
}

int WorldTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return isFiltered() ? static_cast<int>(shown_.size()) : source_.numberOfRowsInTableView();
}

int WorldTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kColumnIdentifiers.size());
}

QVariant WorldTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = sourceRow(index.row());
    const std::string_view id = kColumnIdentifiers[static_cast<std::size_t>(index.column())];
    const bool nameCell = id == "World";
    // The client connects to the first world that is not the default world
    // when it is started without a world name; its name is set off, and the
    // tool tip says why.
    const bool first = nameCell && row == connectedRow() && !source_.startWorldUncertain();
    // Worlds defined by commands wevelconf does not run may come first: the
    // world is then only said to be the likely one.
    const bool likely = nameCell && row == connectedRow() && source_.startWorldUncertain();
    const auto secure = [&] {
        return wevel::readWorldOptions(source_.objectValueForTableColumn("UseProxy", row)).secure;
    };
    // What the italics show, in words.
    const auto likelyText = [] {
        return tr("The client may connect to this world when it is started without a world name, unless a "
                  "command wevelconf does not run defines a world before it.");
    };
    const auto readOnlyText = [&] {
        return tr("Read-only: you cannot change %1, so this world can be copied (Duplicate…) but not changed.")
            .arg(ByteText::toDisplay(source_.objectValueForTableColumn("Source", row)));
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const std::string_view value = source_.objectValueForTableColumn(id, row);
        // Options in words, as the editor names them; the tool tip says
        // each in full.
        if (id == "UseProxy")
            return optionsText(wevel::readWorldOptions(value.substr(0, kToolTipBytes)), role == Qt::ToolTipRole);
        // A cell shows a few dozen characters; handing the view a huge value
        // (a script may hold a line of megabytes) makes it lay out every
        // character on each paint, and the window freezes.
        const std::size_t shown = role == Qt::ToolTipRole ? kToolTipBytes : kCellBytes;
        QString text = ByteText::markLineBreaks(ByteText::toDisplay(value.substr(0, shown)));
        if (value.size() > shown)
            text += QChar(0x2026);
        if (role == Qt::ToolTipRole && nameCell) {
            for (const std::string& problem : source_.rowProblems(row))
                text += QLatin1Char('\n') + ByteText::markLineBreaks(ByteText::toDisplay(problem));
            const std::string_view home = source_.objectValueForTableColumn("Source", row);
            text += QLatin1Char('\n') + tr("Defined in %1.").arg(ByteText::toDisplay(home));
            if (source_.isRowReadOnly(row))
                text += QLatin1Char('\n') + readOnlyText();
            if (secure())
                text += QLatin1Char('\n') + tr("Connects securely (SSL/TLS).");
            if (first)
                text += QLatin1Char('\n') + tr("The client connects to this world when it is started "
                                                "without a world name.");
            if (likely)
                text += QLatin1Char('\n') + likelyText();
        }
        return text;
    }
    case Qt::AccessibleTextRole: {
        // A screen reader reads a world's row cell by cell: each but the
        // name says its column ("Host: w3.example.org"), and an empty one
        // stays empty, to be passed over.
        const QString shown = data(index, Qt::DisplayRole).toString();
        if (nameCell || shown.isEmpty())
            return shown;
        return tr("%1: %2", "a column's name, then its value in a world's row")
            .arg(headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString(), shown);
    }
    case Qt::AccessibleDescriptionRole: {
        // What the padlock and the bold name show, for a screen reader.
        if (!nameCell)
            return {};
        QStringList said;
        // What keeps the client from connecting comes first, as long as it stands.
        for (const std::string& problem : source_.rowProblems(row))
            said << ByteText::markLineBreaks(ByteText::toDisplay(problem));
        if (first)
            said << tr("The client connects to this world when it is started without a world name.");
        if (likely)
            said << likelyText();
        if (secure())
            said << tr("Connects securely (SSL/TLS).");
        if (source_.isRowReadOnly(row))
            said << readOnlyText();
        return said.isEmpty() ? QVariant() : QVariant(said.join(QLatin1Char(' ')));
    }
    case Qt::DecorationRole:
        if (nameCell && !source_.rowProblems(row).empty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (nameCell && secure())
            return FallbackIcons::secure();
        return {};
    case Qt::FontRole:
        // A world that cannot be changed here is set in italics.
        if (first || source_.isRowReadOnly(row)) {
            QFont font;
            font.setBold(first);
            font.setItalic(source_.isRowReadOnly(row));
            return font;
        }
        return {};
    default: return {};
    }
}

QString WorldTableModel::optionsText(const wevel::WorldOptions& options, bool full)
{
    QStringList words;
    if (options.secure)
        words << (full ? tr("secure connection (SSL/TLS)") : tr("secure"));
    if (options.direct)
        words << (full ? tr("direct, not through the proxy") : tr("direct"));
    if (options.echo)
        words << (full ? tr("echoes what you send") : tr("echo"));
    if (!options.localAddress.empty()) {
        const QString address = ByteText::markLineBreaks(ByteText::toDisplay(options.localAddress));
        words << (full ? tr("from the address %1").arg(address) : tr("from %1").arg(address));
    }
    return full ? words.join(QLatin1Char('\n')) : words.join(QStringLiteral(", "));
}

int WorldTableModel::connectedRow() const
{
    const int rows = source_.numberOfRowsInTableView();
    for (int row = 0; row < rows; ++row)
        if (!wevel::isDefaultWorldName(source_.objectValueForTableColumn("World", row)))
            return row;
    return -1;
}

QVariant WorldTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const std::string_view id = kColumnIdentifiers[static_cast<std::size_t>(section)];
    // The options of the world line ("-x", "-p -e"), in words.
    if (id == "UseProxy")
        return tr("Options");
    // The file the client loads when it connects.
    if (id == "UseFile")
        return tr("File");
    if (id == "World")
        return tr("World");
    if (id == "Type")
        return tr("Type");
    if (id == "Character")
        return tr("Character");
    if (id == "Host")
        return tr("Host");
    if (id == "Port")
        return tr("Port");
    // Where the world is defined: the script, or a file it loads.
    if (id == "Source")
        return tr("Defined In");
    return QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size()));
}

Qt::ItemFlags WorldTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (isFiltered())
        return f;
    // Rows are dropped between rows, or onto a row to take its place; a
    // world in a file the user cannot change stays where it is.
    if (index.isValid() && source_.isRowReadOnly(sourceRow(index.row())))
        return f | Qt::ItemIsDropEnabled;
    return index.isValid() ? f | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : f | Qt::ItemIsDropEnabled;
}

Qt::DropActions WorldTableModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList WorldTableModel::mimeTypes() const
{
    return {kRowMimeType};
}

QMimeData* WorldTableModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    QByteArray bytes;
    // The row number means something only to this table of this process.
    QDataStream(&bytes, QIODevice::WriteOnly)
        << qint64(QCoreApplication::applicationPid()) << quint64(reinterpret_cast<quintptr>(this))
        << qint32(sourceRow(indexes.first().row()));
    data->setData(kRowMimeType, bytes);
    return data;
}

bool WorldTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                   const QModelIndex& parent)
{
    if (action != Qt::MoveAction || isFiltered() || !data || !data->hasFormat(kRowMimeType))
        return false;
    qint64 pid = 0;
    quint64 model = 0;
    qint32 from = -1;
    QDataStream(data->data(kRowMimeType)) >> pid >> model >> from;
    const int count = rowCount();
    if (pid != QCoreApplication::applicationPid() || model != reinterpret_cast<quintptr>(this) || from < 0
        || from >= count)
        return false;
    // Between rows, `row` is the row the dragged one goes before; onto a
    // row, it takes that row's place; below every row, it goes last.
    int to = row >= 0 ? (row > from ? row - 1 : row) : parent.isValid() ? parent.row() : count - 1;
    to = std::clamp(to, 0, count - 1);
    if (to != from)
        emit moveRequested(from, to);
    // The move itself is made by whoever handles the request; the view is
    // told nothing was moved, so it removes no row of its own.
    return false;
}

void WorldTableModel::reloadData()
{
    beginResetModel();
    if (isFiltered())
        runFilter();
    endResetModel();
}

void WorldTableModel::setFilter(Filter filter)
{
    emit filterAboutToChange();
    beginResetModel();
    filter_ = std::move(filter);
    runFilter();
    endResetModel();
}

void WorldTableModel::runFilter()
{
    shown_ = filter_ ? filter_() : std::vector<int>();
}

int WorldTableModel::sourceRow(int row) const
{
    if (!isFiltered())
        return row;
    return row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(row)] : -1;
}

int WorldTableModel::rowOf(int sourceRow) const
{
    if (!isFiltered())
        return sourceRow >= 0 && sourceRow < rowCount() ? sourceRow : -1;
    const auto it = std::lower_bound(shown_.begin(), shown_.end(), sourceRow);
    return it != shown_.end() && *it == sourceRow ? static_cast<int>(it - shown_.begin()) : -1;
}

int WorldTableModel::nearestRow(int sourceRow) const
{
    const int count = rowCount();
    if (!isFiltered())
        return std::min(sourceRow, count - 1);
    const auto it = std::lower_bound(shown_.begin(), shown_.end(), sourceRow);
    return it != shown_.end() ? static_cast<int>(it - shown_.begin()) : count - 1;
}

void WorldTableModel::rowChanged(int sourceRow)
{
    const int row = rowOf(sourceRow);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
