#pragma once

#include "shell/payloaddata.h"

#include <QString>

struct DataPaths;

// Where the encoder and the validator come from.
enum class ToolSource {
    Carried, // stored inside the program and written into the data folder at start (portable build)
    System,  // the system's own programs, found on PATH (the distribution's package)
};

// The choice this build was made with (the CMake option SONIVEX_BUNDLE_TOOLS) and, for Carried,
// the stored programs. A System build stores none: both records are empty.
struct BuiltInTools
{
    ToolSource source;
    PayloadData encoder;
    PayloadData validator;
};
BuiltInTools ThisBuildsTools();

// The names of the system's programs.
inline const QString SystemEncoderName = QStringLiteral("lame");
inline const QString SystemValidatorName = QStringLiteral("mp3val");

// Finds `name` as the shell would: the first executable regular file of that name in the folders
// of `searchPath` (PATH syntax). Empty and relative entries are skipped, so nothing is ever run
// from the current folder; an empty `searchPath` means "/usr/local/bin:/usr/bin:/bin". Returns
// the path, or an empty string with the reason in `*error` (EACCES when only files that may not
// be run were found, else ENOENT).
QString FindSystemProgram(const QString &name, const QString &searchPath, int *error);

struct ToolsOutcome
{
    enum Failure { None, Encoder, Validator } failed = None;
    QString detail; // the system's reason with the program's name ("lame: ..."), or empty
};

// Makes the encoder and validator ready and leaves their paths in `paths.encoderPath` and
// `paths.validatorPath`. Carried: both payloads are written and verified at those data-folder
// paths (EnsurePayload), encoder first. System: both programs are looked up on `searchPath` and
// their paths replace the data-folder ones; copies that a carried build left in the data folder
// are deleted, so it holds only the settings files. The first program that fails ends the work.
ToolsOutcome SettleTools(ToolSource source, const PayloadData &encoder, const PayloadData &validator,
                         const QString &searchPath, DataPaths &paths);
