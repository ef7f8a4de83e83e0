#include "WindowFit.h"

#include "WorldTableModel.h"
#include "WorldTableView.h"

#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

WindowFit::WindowFit(QMainWindow* window, QScrollArea* settings, WorldTableView* table)
    : window_(window), settings_(settings), contents_(settings->widget()), table_(table)
{
}

void WindowFit::fitTableColumns()
{
    // The host and the name take the room, the host most; every column is
    // at least as wide as a usual value, wider when its values are.
    QList<WorldTableView::ColumnFit> fits;
    for (std::string_view id : WorldTableModel::kColumnIdentifiers) {
        if (id == "Host")
            fits.append({QStringLiteral("elsewhere.example.org"), 2});
        else if (id == "World") // with room for the mark of a secure world
            fits.append({QStringLiteral("Elsewhere"), 1, window_->style()->pixelMetric(QStyle::PM_SmallIconSize) + 4});
        else if (id == "Type")
            fits.append({QStringLiteral("tiny.mush"), 0});
        else if (id == "Port")
            fits.append({QStringLiteral("65535"), 0});
        else if (id == "Character")
            fits.append({QStringLiteral("character"), 0});
        else if (id == "UseFile")
            fits.append({QStringLiteral("world.tf"), 0});
        else if (id == "Source")
            fits.append({QStringLiteral("~/worlds.wvl"), 0});
        else
            fits.append({QStringLiteral("secure, direct"), 0});
    }
    table_->setColumnFits(fits);
}

void WindowFit::fitToScreen()
{
    const QScreen* screen = window_->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Before the window is shown its frame is not known: leave room for a
    // title bar and borders.
    QSize frame = window_->frameGeometry().size() - window_->geometry().size();
    if (frame.isEmpty())
        frame = QSize(2, 2) * window_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth)
                + QSize(0, window_->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // The first time, as large as the settings and a dozen worlds with
    // their values whole want (the table asks for that much); later the
    // size is the user's, only kept within the screen. The settings scroll
    // when there is too little room, so the window can always fit, and the
    // worlds, their buttons, the message and the end buttons stay in view.
    QSize wanted = window_->size();
    if (!fitted_) {
        fitted_ = true;
        if (window_->centralWidget()->layout())
            window_->centralWidget()->layout()->activate();
        wanted = window_->sizeHint().expandedTo(window_->minimumSizeHint());
        // The settings side by side and whole: their scroll area asks for
        // a few dozen letters' width at most, which longer labels (German)
        // exceed, and a table of few worlds asks for little.
        const QMargins margins = window_->centralWidget()->layout()->contentsMargins();
        const int settings = contents_->sizeHint().width() + 2 * settings_->frameWidth()
                             + window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins.left() + margins.right();
        wanted.setWidth(std::max(wanted.width(), settings));
    }
    window_->resize(wanted.boundedTo(room.size() - frame));
}

void WindowFit::fitSettingsHeight()
{
    // Left to the layout, a window lower than it asks for takes the room
    // from the settings and the worlds alike: at 1024x600 the script folder
    // scrolled out of sight above a table with empty rows. The settings are
    // a handful of controls and the worlds scroll anyway, so the worlds give
    // way first, down to a few rows; below that the settings scroll too.
    QScrollArea* settings = settings_;
    QWidget* contents = contents_;
    const int frame = 2 * settings->frameWidth();
    const int width = settings->viewport()->width();
    const int whole = (contents->hasHeightForWidth() ? contents->heightForWidth(width)
                                                     : contents->sizeHint().height())
                      + frame;
    WorldTableView* table = table_;
    constexpr int kLeastRows = 3;
    const int tableLeast = 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height()
                           + kLeastRows * table->verticalHeader()->defaultSectionSize()
                           + window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // What the rest of the window takes does not depend on these two.
    const int rest = window_->centralWidget()->height() - settings->height() - table->height();
    const int room = window_->centralWidget()->height() - rest - tableLeast;
    const int height = std::clamp(room, std::min(whole, settings->minimumSizeHint().height()), whole);
    if (settings->minimumHeight() != height)
        settings->setMinimumHeight(height);
}

