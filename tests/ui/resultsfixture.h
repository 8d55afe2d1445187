#pragma once

#include "batch/batchresult.h"
#include "joblist/joblist.h"
#include "settings/programoptions.h"
#include "platform/texttable.h"
#include "support/testsupport.h"
#include "uitestsupport.h"
#include "ui/resultsdesktop.h"
#include "ui/resultswindow.h"
#include "ui/textnotice.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace resultstest {

// Records what the results window asks of the desktop and answers its questions from a script.
class RecordingDesktop : public ResultsDesktop
{
public:
    QStringList opened;
    QStringList located;
    QStringList questions;    // texts of the yes/no questions
    QStringList informations; // texts of the information boxes
    QStringList notices;      // texts of the notices
    QList<TextNotice> noticeRecords;
    bool answer = true;

    void openFile(const QString &path) override { opened << path; }
    void showInFileManager(const QString &path) override { located << path; }
    bool askYesNo(QWidget *, const QString &, const QString &text) override
    {
        questions << text;
        return answer;
    }
    void showInformation(QWidget *, const QString &, const QString &text) override { informations << text; }
    void showNotice(TextNotice &notice) override
    {
        notices << notice.text;
        noticeRecords << notice;
        notice.closed = 1;
    }
};

// Texts "T<n>" for every entry, so a test can tell which entry a window used.
inline TextTable numberedTexts()
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1").arg(i);
    return texts;
}

// A job list with files in a temporary folder, the results of a batch over them, and a window.
class ResultsFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TextTable texts = numberedTexts();
    JobList jobs;
    ResultList results;
    ProgramOptions options = DefaultProgramOptions(QSize(1600, 1000));
    RecordingDesktop desktop;
    std::unique_ptr<ResultsWindow> window;

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // Adds a source file of `size` bytes to the job list; returns its id.
    int addSource(const QString &name, qint64 size, const QString &title = QString())
    {
        const QString file = path(QStringLiteral("in/") + name);
        testsupport::writeFile(file, QByteArray(int(size), 's'));
        FileEntry entry;
        entry.path = file;
        entry.fileName = name;
        entry.folder = path(QStringLiteral("in/"));
        entry.size = size;
        entry.title = title;
        return jobs.append(entry);
    }

    // Adds a source and its result; a Done result gets a new file of `outputSize` bytes.
    int addResult(const QString &name, qint64 size, qint64 outputSize, FileStatus status = FileStatus::Done)
    {
        const int id = addSource(name, size);
        FileResult result;
        result.id = id;
        result.outputPath = path(QStringLiteral("out/") + name);
        result.status = status;
        if (status == FileStatus::Done) {
            testsupport::writeFile(result.outputPath, QByteArray(int(outputSize), 'o'));
            result.outputSize = outputSize;
        }
        results.append(result);
        return id;
    }

    ResultsWindow &open(bool sourcesReplaced = false, int totalFiles = -1)
    {
        ResultsContext context{texts, results, jobs, options};
        context.totalFiles = totalFiles < 0 ? results.size() : totalFiles;
        context.sourcesReplaced = sourcesReplaced;
        context.desktop = &desktop;
        window = std::make_unique<ResultsWindow>(context);
        return *window;
    }
};

} // namespace resultstest
