/*
 * Ends the program once: the atomic exchange lets only the first caller through, and every later
 * call returns at once.
 */
#include "shell/shutdown.h"

#include "shell/program.h"

void ShutdownProgram(Program &program)
{
    if (program.shuttingDown.exchange(true))
        return;
    if (program.shutdown.closeMainWindow) {
        if (!program.options.disableSavingProperties && program.shutdown.saveProperties)
            program.shutdown.saveProperties();
        program.shutdown.closeMainWindow();
    }
    if (program.shutdown.stopAdding)
        program.shutdown.stopAdding();
    DeleteTempFolder(program.tempFolder);
    // With no cache folder the repair folder is the temp folder itself, so it is deleted only when
    // it differs.
    if (program.repairFolder != program.tempFolder)
        DeleteTempFolder(program.repairFolder);
    if (program.shutdown.endProcess)
        program.shutdown.endProcess();
}
