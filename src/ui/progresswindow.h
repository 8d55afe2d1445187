#pragma once

#include "batch/batchstate.h"
#include "batch/progressreporter.h"
#include "settings/programoptions.h"
#include "platform/texttable.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class ElidedLabel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class RandomSource;

// The window a running batch shows: the file in work, two bars, the files and time left, the
// shutdown check box, skip, pause and stop, and at the bottom either the banner or a short text
// with a link button. Its fields are filled by the ProgressReporter; the window itself talks to
// the batch only through the request flags of BatchState. Only its width can change.
class ProgressWindow : public QWidget, public ProgressDisplay
{
    Q_OBJECT
public:
    enum class Variant { Banner, Text };

    struct Context
    {
        const TextTable &texts;
        const InfoTable &info;
        int language = 2;
        ProgramOptions &options; // placement read when opening, stored by finish()
        BatchState &state;
    };

    // The banner variant shows `bannerImage` (whose click opens the page of `bannerOffer`); the
    // text variant ignores both.
    ProgressWindow(const Context &context, Variant variant, const QImage &bannerImage = QImage(),
                   int bannerOffer = -1, QWidget *parent = nullptr);
    ~ProgressWindow() override;

    // The banner variant three times in four, when there is a banner to show.
    static Variant chooseVariant(RandomSource &random, bool bannerAvailable);

    // Moves the window to the stored placement (kept on a screen) and shows it.
    void open();
    // The batch is over: stores the placement in the options and closes the window.
    void finish();

    // Asks the window's yes/no questions; a message box with the question icon unless replaced.
    std::function<bool(const QString &title, const QString &text)> askYesNo;
    // Opens web page `kind`; the desktop's browser unless replaced.
    std::function<void(int kind)> openPage;

    // ProgressDisplay.
    void setTitle(const QString &title) override;
    void setTimeLeft(const QString &text) override;
    void setFileName(const QString &text) override;
    void setFolder(const QString &text) override;
    void setFilesLeft(const QString &text) override;
    void setFileBar(int percent) override;
    void setOverallBar(int percent) override;
    void setFilesInWork(const QList<FileLine> &lines) override;

    // The user's requests, as the buttons, the check box, Escape and the close box make them.
    void requestClose();
    void requestStop();
    void togglePause();
    void requestSkip();
    void shutdownBoxClicked(bool checked);

    Variant variant() const { return m_variant; }
    int bannerOffer() const { return m_bannerOffer; }
    QCheckBox *shutdownBox() const { return m_shutdown; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *pauseButton() const { return m_pause; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *linkButton() const { return m_linkButton; } // text variant only
    QLabel *bannerLabel() const { return m_bannerLabel; }    // banner variant only
    QLabel *offerText() const { return m_offerText; }        // text variant only
    ElidedLabel *fileNameField() const { return m_fileName; }
    ElidedLabel *folderField() const { return m_folder; }
    QLabel *filesLeftField() const { return m_filesLeft; }
    QLabel *timeLeftField() const { return m_timeLeft; }
    QProgressBar *fileBar() const { return m_fileBar; }
    QProgressBar *overallBar() const { return m_overallBar; }
    // The lines of the files in work, each a name label and a bar (none while one file is).
    int fileLineCount() const { return static_cast<int>(m_lines.size()); }
    ElidedLabel *fileLineName(int line) const { return m_lines.value(line).name; }
    QProgressBar *fileLineBar(int line) const { return m_lines.value(line).bar; }
    // The link-like control of the variant (banner image or link button).
    QWidget *linkControl() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How a control follows the window's width.
    enum class Follow { Stretch, Scale, Centre };
    struct Placed
    {
        QWidget *widget;
        QRect base; // for a 360-pixel-wide window and a 13-pixel font
        Follow follow;
    };

    QWidget *place(QWidget *widget, QRect base, Follow follow);
    void layoutControls();
    int widthForTexts() const;
    int centredWidth(const Placed &placed) const;
    void confirmStop();
    void disableControls();
    void trackMouse(QPoint windowPosition);

    Context m_context;
    Variant m_variant;
    int m_bannerOffer = -1;
    double m_scale = 1.0;
    bool m_finishing = false;
    QList<Placed> m_placed;

    QGroupBox *m_fileGroup = nullptr;
    QGroupBox *m_batchGroup = nullptr;
    QLabel *m_nameCaption = nullptr;
    ElidedLabel *m_fileName = nullptr;
    QLabel *m_folderCaption = nullptr;
    ElidedLabel *m_folder = nullptr;
    QProgressBar *m_fileBar = nullptr;
    QLabel *m_filesLeftCaption = nullptr;
    QLabel *m_filesLeft = nullptr;
    QLabel *m_timeLeftCaption = nullptr;
    QLabel *m_timeLeft = nullptr;
    QProgressBar *m_overallBar = nullptr;
    QCheckBox *m_shutdown = nullptr;
    QPushButton *m_skip = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_bannerLabel = nullptr;
    QLabel *m_offerText = nullptr;
    QPushButton *m_linkButton = nullptr;

    struct WorkLine
    {
        ElidedLabel *name = nullptr;
        QProgressBar *bar = nullptr;
    };
    QList<WorkLine> m_lines;
    // How far the lines of the files in work push the controls below the file's frame.
    int linesHeight() const;
    void fitHeight();
};
