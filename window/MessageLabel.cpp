#include "MessageLabel.h"

#include "Announcement.h"
#include "Contrast.h"

#include <QEvent>

namespace {

// A colour of `hue` that reads on the palette's window background at 4.5:1
// or better: darker on a light theme, lighter on a dark one.
QColor readableColour(const QPalette& palette, int hue)
{
    const QColor back = palette.color(QPalette::Window);
    const bool dark = Contrast::luminance(back) < 0.18;
    for (int l = dark ? 60 : 40; l >= 0 && l <= 100; l += dark ? 5 : -5) {
        const QColor c = QColor::fromHsl(hue, 255, l * 255 / 100);
        if (Contrast::ratio(c, back) >= 4.5)
            return c;
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

MessageLabel::MessageLabel(QWidget* parent) : QLabel(parent)
{
    colour();
}

void MessageLabel::setTone(Tone tone)
{
    tone_ = tone;
    colour();
}

void MessageLabel::setMessage(const QString& message, QWidget* at)
{
    setText(message);
    setAccessibleDescription(message);
    setVisible(!message.isEmpty());
    markProblem(at, message);
}

void MessageLabel::announce()
{
    // The focus also goes where the message is read out, where that is the
    // natural place (see markProblem); this says it wherever the focus is.
    Announcement::say(this, text());
}

void MessageLabel::markProblem(QWidget* widget, const QString& message)
{
    const auto describe = [](QWidget* w, const QString& text) {
        if (auto* described = dynamic_cast<ProblemDescribed*>(w))
            described->setProblem(text);
        else
            w->setAccessibleDescription(text); // emptied, the tool tip describes it again
    };
    if (problemAt_ && problemAt_ != widget)
        describe(problemAt_, {});
    problemAt_ = message.isEmpty() ? nullptr : widget;
    if (problemAt_)
        describe(problemAt_, message);
}

void MessageLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        colour();
}

void MessageLabel::colour()
{
    if (tone_ == Tone::Note) {
        if (palette().isBrushSet(QPalette::Active, QPalette::WindowText))
            setPalette(QPalette());
        return;
    }
    const QColor wanted = readableColour(palette(), tone_ == Tone::Error ? 0 : 30);
    // Only a new colour changes the palette, which is what calls this again.
    if (palette().color(QPalette::WindowText) == wanted && palette().isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, wanted);
    setPalette(p);
}
