#pragma once

#include <QLabel>
#include <QPointer>

// A message under a form (a failed Save, a refused folder or world, a
// warning in the editor): in a colour worked out from the palette, so that
// it reads on a light or a dark theme, hidden while it says nothing, and
// told to assistive technology when it says something new.
// A widget that describes itself (the world table says how to fill it while
// it is empty) takes a problem in front of its own description through this,
// where another widget's description is simply replaced by the problem.
class ProblemDescribed {
public:
    virtual void setProblem(const QString& text) = 0;

protected:
    ~ProblemDescribed() = default;
};

class MessageLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(Tone tone READ tone WRITE setTone)
public:
    // A note reports, and warns of nothing: it is in the palette's own text colour.
    enum class Tone { Error, Warning, Note };
    Q_ENUM(Tone)

    explicit MessageLabel(QWidget* parent = nullptr);

    Tone tone() const { return tone_; }
    void setTone(Tone tone);

    // Shows `message`, which is also the label's description. `at`, when
    // given, is the place of the problem: its accessible description says
    // the message until another message marks another place (one place at a
    // time), so a screen reader says what is wrong when the focus gets there.
    void setMessage(const QString& message, QWidget* at = nullptr);

    // Tells assistive technology that the label now says something new.
    void announce();

protected:
    void changeEvent(QEvent* event) override;

private:
    void markProblem(QWidget* widget, const QString& message);
    void colour();

    Tone tone_ = Tone::Error;
    QPointer<QWidget> problemAt_;
};
