#pragma once

#include <functional>

struct Program;

// What the orderly end needs from the parts that exist only once the main window is up. Each is
// optional: an empty function is a step that has nothing to do yet.
struct ShutdownHooks
{
    // Writes the Properties file (skipped with "-DisableSavingProperties").
    std::function<void()> saveProperties;
    // Closes the main window; set while the main window exists.
    std::function<void()> closeMainWindow;
    // Ends the adding of files and waits for it (a validator at work is ended and its repair copy
    // removed), so that no repair copy is made once the temp folders are emptied.
    std::function<void()> stopAdding;
    // Ends the process with `exitCode`. Tests leave it empty, and ShutdownProgram then returns.
    std::function<void()> endProcess;
    // 0, or 1 for a second start whose paths the running copy did not take.
    int exitCode = 0;
};

// The one orderly end, from any thread: saves Properties (unless disabled) and closes the main
// window when it exists, ends the adding of files, deletes the temp folder, and ends the process
// (see ShutdownHooks). Runs its
// steps once; a second call returns at once.
void ShutdownProgram(Program &program);
