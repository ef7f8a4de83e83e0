#pragma once

#include <QLineEdit>
#include <optional>
#include <string>
#include <string_view>

// A field that holds bytes of the script, any bytes, and gives them back
// unchanged: what is not UTF-8 survives (see ByteText), a pasted line break
// shows as a mark and still reads back as a line break, and a value too long
// to edit is shown cut but kept whole for as long as the field shows it
// unchanged. Save and OK refuse a line break and say so; the field only
// keeps it visible.
class ByteLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ByteLineEdit(QWidget* parent = nullptr);

    void showBytes(std::string_view bytes);
    std::string bytes() const;

private:
    void markLineBreaks();

    // A line edit lays out its whole text on every paint: a value of
    // megabytes would stall the window.
    static constexpr std::size_t kEditableBytes = 4096;
    struct KeptValue {
        QString shown;
        std::string bytes;
    };
    std::optional<KeptValue> kept_;
    bool markedLineBreaks_ = false; // a line break was typed or pasted: its marks stand for it
};
