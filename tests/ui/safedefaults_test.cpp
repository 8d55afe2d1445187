// The risky questions of the window program (replace the sources, shut the computer down, stop
// the batch) are real message boxes whose default answer is No: a press of Return never destroys.
#include "batch/batchstate.h"
#include "joblist/joblist.h"
#include "settings/programoptions.h"
#include "shell/program.h"
#include "ui/desktophost.h"
#include "ui/progresswindow.h"
#include "ui/windowbatch.h"
#include "uitestsupport.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct ReturnPress
{
    QString defaultButton; // the text of the box's default button
    bool sawBox = false;
};

// Presses Return on the next message box, after noting its default button.
void pressReturnOnNextBox(ReturnPress &seen)
{
    uitest::onNextModal([&seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        seen.sawBox = true;
        QPushButton *chosen = box->defaultButton();
        seen.defaultButton = chosen ? QString::number(box->standardButton(chosen)) : QStringLiteral("none");
        QTest::keyClick(box, Qt::Key_Return);
    });
}

TEST(SafeDefaults, ReturnAnswersNoToEveryRiskyQuestion)
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries.append(QStringLiteral("T%1").arg(i));
    InfoTable info;
    for (int i = 0; i < InfoTable::EntryCount; ++i)
        info.entries.append(QStringLiteral("I%1").arg(i));
    ProgramOptions options = DefaultProgramOptions(QSize(1280, 1024));
    Program program;
    program.texts = texts;
    program.info = info;
    JobList jobList;
    DesktopHost host(program, jobList);
    WindowBatchContext batchContext(texts, info, jobList, options);
    WindowBatch batch(batchContext);
    BatchState state;
    ProgressWindow progress(ProgressWindow::Context{texts, info, 2, options, state}, ProgressWindow::Variant::Text,
                            QImage(), 0);
    progress.open();

    struct Case
    {
        const char *name;
        std::function<bool()> ask;
    };
    const Case cases[] = {
        // The start command's question before replacing the sources goes through the host.
        {"replace the sources", [&] { return host.askYesNo(nullptr, texts.text(TextId::QuestionTitle), texts.text(TextId::ReplaceSourcesQuestion)); }},
        // Questions of the batch (asked on the worker's behalf).
        {"batch question", [&] { return batch.askYesNo(texts.text(TextId::QuestionTitle), texts.text(TextId::ReplaceSourcesQuestion)); }},
        // The progress window's own questions: the shutdown box and the stop question.
        {"shut down", [&] {
             progress.shutdownBox()->click();
             return progress.shutdownBox()->isChecked();
         }},
        {"stop by closing", [&] {
             progress.close();
             return state.stopRequested.load() == 1;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReturnPress seen;
        pressReturnOnNextBox(seen);
        EXPECT_FALSE(c.ask());
        EXPECT_TRUE(seen.sawBox);
        EXPECT_EQ(seen.defaultButton, QString::number(QMessageBox::No));
    }
    EXPECT_EQ(state.shutdownWhenDone.load(), 0);
    EXPECT_TRUE(progress.isVisible()); // closing asked to stop; the window stays until the batch ends
}

} // namespace
