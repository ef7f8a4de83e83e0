#pragma once

class QMainWindow;
class QScrollArea;
class QWidget;
class WorldTableView;

// The main window's sizes: its opening size on the screen it is on, the
// height the settings keep beside the worlds, and the widths of the world
// table's columns. Layout alone; it knows nothing of the script.
class WindowFit {
public:
    WindowFit(QMainWindow* window, QScrollArea* settings, WorldTableView* table);

    // Column widths from the font and the values: the host and the name take the room.
    void fitTableColumns();
    // Opens at a size that shows the settings and a good number of worlds,
    // never larger than the screen the window is on; later only keeps it within.
    void fitToScreen();
    // The settings whole whenever the window leaves the worlds a few rows;
    // only a window too low for both scrolls the settings.
    void fitSettingsHeight();

private:
    QMainWindow* window_;
    QScrollArea* settings_;
    QWidget* contents_;
    WorldTableView* table_;
    bool fitted_ = false; // the window has had its opening size
};
