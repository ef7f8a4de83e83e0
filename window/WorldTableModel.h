#pragma once

#include "WorldOptions.h"

#include <QAbstractTableModel>
#include <array>
#include <functional>
#include <string_view>
#include <vector>

// What the world table asks of the controller: the row count and one cell.
class WorldTableDataSource {
public:
    virtual int numberOfRowsInTableView() const = 0;
    // The value of record `rowIndex` under the key `identifier`; "" when it lacks the key.
    virtual std::string_view objectValueForTableColumn(std::string_view identifier,
                                                       int rowIndex) const = 0;
    // Whether the world of `rowIndex` lives in a file the user cannot change.
    virtual bool isRowReadOnly(int rowIndex) const
    {
        (void)rowIndex;
        return false;
    }
    // Whether worlds the table cannot show may come before its first one,
    // so that the world the client connects to first is not known.
    virtual bool startWorldUncertain() const { return false; }
    // What keeps the client from connecting to the world of `rowIndex` as
    // it stands, one text each; empty when nothing does.
    virtual std::vector<std::string> rowProblems(int rowIndex) const
    {
        (void)rowIndex;
        return {};
    }

protected:
    ~WorldTableDataSource() = default;
};

// The world table's columns, each identified by the record key it shows,
// and "Source": the file the world is defined in. Passwords are never among them.
//
// A filter may hide rows: the table's rows are then the data source's rows
// that pass it, in their order, and every row number a caller hands in or
// gets back through sourceRow() and rowOf() is a data source row.
class WorldTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::array<std::string_view, 8> kColumnIdentifiers = {
        "World", "Type", "Character", "Host", "Port", "UseProxy", "UseFile", "Source"};

    // How much of a value a cell and its tool tip show at most.
    static constexpr std::size_t kCellBytes = 256;
    static constexpr std::size_t kToolTipBytes = 1024;

    explicit WorldTableModel(const WorldTableDataSource& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Rows are dragged to a new place only while every row is shown.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Ask the data source again for everything.
    void reloadData();

    // Shows only the data source rows `filter` gives, in ascending order;
    // the filter is run again after every change. An empty function shows
    // every row.
    using Filter = std::function<std::vector<int>()>;
    void setFilter(Filter filter);
    bool isFiltered() const { return static_cast<bool>(filter_); }
    // The data source row of table row `row`, and the table row of data
    // source row `sourceRow` (-1 when the filter hides it).
    int sourceRow(int row) const;
    int rowOf(int sourceRow) const;
    // The table row of the first data source row from `sourceRow` on that
    // is shown, else of the last row shown; -1 when no row is.
    int nearestRow(int sourceRow) const;
    // The data source row of the world the client connects to when started
    // without a world name: the first that is not the default world; -1 for none.
    int connectedRow() const;

    // Finer updates, which keep the table's selection on the rows it was on:
    // each runs `change` on the data source between the model's notices.
    // While a filter is on, the filter is run again instead.
    template <class F>
    void insertRow(int sourceRow, F&& change)
    {
        if (isFiltered())
            return refilter(change);
        beginInsertRows({}, sourceRow, sourceRow);
        change();
        endInsertRows();
    }
    template <class F>
    void deleteRow(int sourceRow, F&& change)
    {
        if (isFiltered())
            return refilter(change);
        beginRemoveRows({}, sourceRow, sourceRow);
        change();
        endRemoveRows();
    }
    // Moves data source row `from` so that it ends at `to`.
    template <class F>
    void moveRow(int from, int to, F&& change)
    {
        if (isFiltered())
            return refilter(change);
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        change();
        endMoveRows();
        // The first row is marked; it may have changed.
        rowChanged(0);
        rowChanged(1);
    }
    template <class F>
    void replaceRow(int sourceRow, F&& change)
    {
        if (isFiltered())
            return refilter(change);
        change();
        rowChanged(sourceRow);
    }
    void rowChanged(int sourceRow);

    // A world's options in words: short for a cell, in full for its tool tip.
    static QString optionsText(const wevel::WorldOptions& options, bool full);

signals:
    // A row was dropped elsewhere: data source row `from` is to end at `to`.
    void moveRequested(int from, int to);
    // The next reset only shows other rows of the same worlds: no value changes.
    void filterAboutToChange();

private:
    template <class F>
    void refilter(F& change)
    {
        beginResetModel();
        change();
        runFilter();
        endResetModel();
    }
    void runFilter();

    const WorldTableDataSource& source_;
    Filter filter_;
    std::vector<int> shown_; // the data source rows shown while filtered, ascending
};
