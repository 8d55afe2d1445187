#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <optional>

class QPushButton;
class WrappedText;

// Describes one text notice: a modal window with a block of word-wrapped text and an OK button.
struct TextNotice
{
    QWidget *ownerWindow = nullptr;   // blocked while the notice is open
    QString title;
    int resizable = 0;                // 1 = the user can resize the window
    QString text;                     // line breaks are CR LF (a lone LF works too)
    int textWidth = 340;              // width of the text area in pixels
    int textHeight = 0;               // height used when the text measures 0 high
    std::optional<QFont> font;        // the default font when not given
    int textFlags = 0;                // 0 left-aligned, 1 centred
    int closed = 0;                   // set to 1 when the window has closed
};

// The notice window itself; `ShowTextNotice` is the usual way to open one.
class TextNoticeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TextNoticeWindow(const TextNotice &notice);

    QWidget *textArea() const;
    QPushButton *okButton() const { return m_ok; }
    int measuredTextHeight() const { return m_textHeight; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    WrappedText *m_text = nullptr;
    class QScrollArea *m_scroll = nullptr; // holds the text; scrolls when the screen is too low
    void fitText();
    QPushButton *m_ok = nullptr;
    int m_margin = 10;
    int m_gap = 20;
    int m_textHeight = 0;
};

// Shows the notice modally and returns when it is closed (OK, Escape or the close box).
void ShowTextNotice(TextNotice &notice);
