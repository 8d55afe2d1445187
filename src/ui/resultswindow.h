#pragma once

#include "batch/batchresult.h"
#include "joblist/fileentry.h"
#include "settings/programoptions.h"
#include "platform/texttable.h"

#include <QDialog>
#include <QFont>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class JobList;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class ResultsDesktop;
class ResultsModel;
class RowModel;

// What the results window works on. Everything referenced outlives the window.
struct ResultsContext
{
    ResultsContext(const TextTable &texts, ResultList &results, JobList &jobList, ProgramOptions &options)
        : texts(texts), results(results), jobList(jobList), options(options)
    {
    }

    const TextTable &texts;
    ResultList &results;   // changed in place by restoring, shortened by deleting
    JobList &jobList;      // the entries behind the results; finished ones may leave on closing
    ProgramOptions &options; // the window's placement, read on opening and stored on closing
    int totalFiles = 0;    // how many files the batch had queued
    bool sourcesReplaced = false; // the outputs replaced their sources: nothing to restore or open
    std::optional<QFont> messageFont; // the file report's font
    ResultsDesktop *desktop = nullptr; // desktop services and questions; the system's when null
    // The job list's rows in the main window: the rows of entries that leave the job list go too.
    RowModel *jobRows = nullptr;
    // Called after entries left the job list (the main window shows the new count).
    std::function<void()> jobListChanged;
};

// The window that sums up a finished batch: the totals, every result with its size change, and
// the actions on the new files (open, show in the file manager, report, restore the source,
// delete to the trash). Run it with exec(); on closing it can remove the finished files from the
// job list and stores its placement.
class ResultsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ResultsWindow(const ResultsContext &context, QWidget *owner = nullptr);
    ~ResultsWindow() override;

    // The actions of the buttons, the context menu and the shortcuts.
    void openOutput();
    void openSource();
    void showOutputInFileManager();
    void showSourceInFileManager();
    void showFileReport();
    void selectAll();
    void invertSelection();
    void deleteSelected();
    void restoreSelected();

    // The summary lines in full (the labels shorten them to the window's width).
    QString countText() const { return m_countText; }
    QString sizeText() const { return m_sizeText; }
    // "- Estimated saving X MB, actual Y MB"; empty when the results carry no estimate.
    QString estimateText() const { return m_estimateText; }
    QLabel *countLine() const { return m_countLine; }
    QLabel *sizeLine() const { return m_sizeLine; }
    QTreeView *list() const { return m_list; }
    ResultsModel *model() const { return m_model; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *deleteButton() const { return m_delete; }
    QCheckBox *removeCheckBox() const { return m_remove; }
    QPushButton *okButton() const { return m_ok; }
    QMenu *contextMenu() const { return m_menu; }

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void buildShortcuts();
    void fillList();
    void refreshSizeLine();
    void placeContents();
    void applyPlacement();
    void activateRow(const QModelIndex &index);
    void openIfUsable(const QString &path);
    // The focused row's result and its position in the result list.
    std::optional<int> focusedResult() const;
    int resultIndexOf(int id) const;
    QList<int> selectedRows() const; // in the order shown
    std::optional<FileEntry> entryOf(int id) const;
    void removeFinishedEntries();

    ResultsContext m_context;
    std::unique_ptr<ResultsDesktop> m_ownDesktop;
    ResultsDesktop *m_desktop = nullptr;
    double m_scale = 1.0;
    bool m_closed = false;
    QString m_countText;
    QString m_sizeText;
    QString m_estimateText;

    QGroupBox *m_summaryFrame = nullptr;
    QLabel *m_countLine = nullptr;
    QLabel *m_sizeLine = nullptr;
    QLabel *m_estimateLine = nullptr;
    QGroupBox *m_listFrame = nullptr;
    QTreeView *m_list = nullptr;
    ResultsModel *m_model = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_delete = nullptr;
    QCheckBox *m_remove = nullptr;
    QPushButton *m_ok = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_openSourceItem = nullptr;
    QAction *m_showSourceItem = nullptr;
};
