#pragma once

#include "batch/batchui.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

// Asks whether an existing output file shall be replaced. Shows the file's folder (shortened in the
// middle) and name (shortened at the end), each with its full text as tooltip, and four buttons.
// Left alone it counts down in the keep button's caption and then answers Keep; the first mouse
// movement over the window stops the countdown for good. Escape and the close box answer Closed.
class OverwriteDialog : public QDialog
{
    Q_OBJECT
public:
    // `tickMs` and `countFrom` set the countdown's clock: a tick every `tickMs` milliseconds,
    // showing `countFrom` down to 0 before the answer Keep.
    explicit OverwriteDialog(const OverwriteRequest &request, QWidget *owner = nullptr,
                             int tickMs = 1000, int countFrom = 60);

    // Runs the dialog modally and returns the answer.
    OverwriteAnswer ask();

    OverwriteAnswer answer() const { return m_answer; }
    bool countdownRunning() const { return m_timer.isActive(); }

    QPushButton *replaceButton() const { return m_replace; }
    QPushButton *keepButton() const { return m_keep; }
    QPushButton *replaceAllButton() const { return m_replaceAll; }
    QPushButton *keepAllButton() const { return m_keepAll; }
    QLabel *folderLabel() const { return m_folder; }
    QLabel *nameLabel() const { return m_name; }

    // The folder part of `path` (up to and including its last separator) and the name part.
    static QString folderPart(const QString &path);
    static QString namePart(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void tick();
    void stopCountdown();
    void finish(OverwriteAnswer answer);
    void placeContents();

    OverwriteRequest m_request;
    double m_scale = 1.0;
    QTimer m_timer;
    int m_count = 60;
    bool m_countdownStarted = false; // the countdown runs once, from the first showing
    OverwriteAnswer m_answer = OverwriteAnswer::Closed;

    QLabel *m_heading = nullptr;
    QLabel *m_folder = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_question = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_keep = nullptr;
    QPushButton *m_replaceAll = nullptr;
    QPushButton *m_keepAll = nullptr;
};

// Runs the overwrite question for `request` over `owner` and returns the answer.
OverwriteAnswer AskOverwrite(const OverwriteRequest &request, QWidget *owner = nullptr);
