// Filtering the world table by one typed letter, in-process, against a
// plain scan of the same values for that letter (the floor).
//
//   filter_bench LETTER [ROUNDS]
//
// The controller reads $HOME/.wevelrc on the offscreen platform and is
// shown and painted. Each round then
//   - scans the worlds' names, characters, hosts and types for the letter
//     in either case, in a plain loop (the floor), and
//   - types the letter into the filter field as a key press and runs the
//     event loop until the table has been painted with the rows that match,
//   and then clears the filter again (not measured).
//
// Standard output gets one summary line of key-value pairs: the medians,
// the rows each side found (they must agree) and the most cells the table
// painted after a filter, which is what it asked the data source for.

#include "BenchUtil.h"
#include "PaintCounter.h"
#include "WevelConfController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using bench::PaintCounter;
using bench::processUntilPainted;

// Counts the cells the table paints, each of which it asks the model for.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++cells;
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable long cells = 0;
};

bool holdsLetter(std::string_view value, char lower, char upper)
{
    for (char c : value)
        if (c == lower || c == upper)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strlen(argv[1]) != 1 || !std::isalpha(static_cast<unsigned char>(argv[1][0]))) {
        std::fprintf(stderr, "usage: filter_bench LETTER [ROUNDS]\n");
        return 2;
    }
    const char letter = argv[1][0];
    const int rounds = argc >= 3 ? std::atoi(argv[2]) : 7;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));

    int qtArgc = 3;
    char arg0[] = "filter_bench", arg1[] = "-platform", arg2[] = "offscreen";
    char* qtArgv[] = {arg0, arg1, arg2, nullptr};
    QApplication app(qtArgc, qtArgv);

    WevelConfController controller;
    auto* table = controller.findChild<QTableView*>(QStringLiteral("tableWorlds"));
    auto* field = controller.findChild<QLineEdit*>(QStringLiteral("textFilter"));
    if (!table || !field) {
        std::fprintf(stderr, "filter_bench: no world table or filter field\n");
        return 1;
    }
    auto* delegate = new CountingDelegate(table);
    table->setItemDelegate(delegate);
    PaintCounter painted;
    table->viewport()->installEventFilter(&painted);
    controller.show();
    if (!processUntilPainted(painted))
        return 1;

    std::vector<double> floorMs, filterMs;
    long floorRows = 0;
    int filterRows = 0;
    long cellsMax = 0;
    for (int r = 0; r < rounds; ++r) {
        // The floor: the same values, scanned plainly.
        const double f0 = bench::nowMs();
        long found = 0;
        for (const wevel::WorldRecord& w : controller.worlds())
            if (holdsLetter(w.value(wevel::WorldKey::World), lower, upper)
                || holdsLetter(w.value(wevel::WorldKey::Character), lower, upper)
                || holdsLetter(w.value(wevel::WorldKey::Host), lower, upper)
                || holdsLetter(w.value(wevel::WorldKey::Type), lower, upper))
                ++found;
        const double f1 = bench::nowMs();
        floorMs.push_back(f1 - f0);
        floorRows = found;

        // The letter typed into the filter, up to the painted table.
        field->setFocus();
        painted.paints = 0;
        delegate->cells = 0;
        const double t0 = bench::nowMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (lower - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (lower - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
        QCoreApplication::sendEvent(field, &release);
        const bool ok = processUntilPainted(painted);
        const double t1 = bench::nowMs();
        if (!ok) {
            std::fprintf(stderr, "filter_bench: the table was not painted\n");
            return 1;
        }
        filterMs.push_back(t1 - t0);
        filterRows = table->model()->rowCount();
        cellsMax = std::max(cellsMax, delegate->cells);

        field->clear();
        painted.paints = 0;
        processUntilPainted(painted);
    }
    std::printf("worlds %zu letter %c floor_ms %.3f filter_ms %.3f floor_rows %ld filter_rows %d "
                "cells_painted_max %ld\n",
                controller.worlds().size(), letter, bench::median(floorMs), bench::median(filterMs), floorRows,
                filterRows, cellsMax);
    return floorRows == filterRows ? 0 : 1;
}
