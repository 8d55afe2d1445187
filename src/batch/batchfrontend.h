#pragma once

#include <QString>

class ResultList;
struct BatchState;

// What a batch shows the user around the worker's run. The windows implement it; a terminal
// front end implements it with printed lines. The controller calls every method on the thread
// that began the batch (the window program's main thread), before the batch's files run or
// after they ended, one at a time and in the order of a batch; a method may run an event loop
// (a modal window).
class BatchFrontEnd
{
public:
    virtual ~BatchFrontEnd() = default;

    virtual void hideMainWindow() = 0;
    // Shows the progress display for `state` (banner, window, the reporter that refreshes it)
    // and returns once the user can use its buttons. The display only sets state's request
    // flags.
    virtual void openProgress(BatchState &state) = 0;
    // Called once `running` is 0: the progress display goes away.
    virtual void closeProgress() = 0;
    // Shows the results until the user closes them; may change or remove records.
    virtual void showResults(ResultList &results) = 0;
    // The batch left no result (every file skipped or kept).
    virtual void showNoResultsNotice() = 0;
    virtual void showMainWindow() = 0;
    // The program's orderly end. A window program does not return from it.
    virtual void endProgram() = 0;
    // A failure that ends the program: shows `text`; endProgram follows.
    virtual void showFatalError(const QString &text) = 0;
};
