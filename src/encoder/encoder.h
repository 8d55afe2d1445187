#pragma once

#include "encoder/encodersettings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Follows one encoder run's status output. One reader per run: a reader may keep what earlier
// lines told it (the file's length in frames, say).
class ProgressReader
{
public:
    virtual ~ProgressReader() = default;
    // Feeds one line the encoder wrote. Returns the file's share done (0..100) when the line gave
    // one, nothing otherwise.
    virtual std::optional<float> parse(const QString &line) = 0;
};

// What the batch needs to know of the program that re-encodes its files: how settings and files
// become its command line, and how its status lines tell the progress. The batch runs the program
// as a child process and knows nothing else of it.
class Encoder
{
public:
    virtual ~Encoder() = default;

    // The settings part of the command line, the same for every file of a batch.
    virtual QStringList settingsArguments(const EncoderSettings &settings) const = 0;

    // The whole command line for one file: `settingsArguments` as settingsArguments() made them,
    // `fileName` the name of the user's file (its extension tells the input format), `source` the
    // file the encoder reads (the user's file or a repaired copy of it), `output` the file it
    // writes.
    virtual QStringList fileArguments(const QStringList &settingsArguments, const QString &fileName,
                                      const QString &source, const QString &output) const = 0;

    // A reader for the status lines of one run.
    virtual std::unique_ptr<ProgressReader> progressReader() const = 0;
};

// The name to hand an encoder as a source's `fileName`: the user's file name, with the extension
// of the stream's layer (1 to 3) when its own extension names another MPEG audio layer, so that an
// MP3 named ".mp2" is read by its frames rather than by its name. Any other name, or layer 0
// (unknown), stays as it is.
QString EncoderInputName(const QString &fileName, int layer);

// The encoder a batch uses unless it is given another: the LAME encoder with its priority as a
// nice value. Shared, never null.
std::shared_ptr<const Encoder> DefaultEncoder();
