#pragma once

#include "batch/batchworker.h"
#include "encoder/encoder.h"
#include "encoder/encodersettings.h"

#include <QString>

#include <memory>

class JobList;

// Where a batch finds its programs and puts its files, and what its front end decides beyond the
// settings. The window program and sonivex-cli fill it each from their own sources.
struct BatchPlaces
{
    QString encoderPath;
    // The stream validator that repairs damaged files; empty: they are encoded as they are.
    QString validatorPath;
    QString tempFolder;          // private, ending with "/"
    QString repairFolder;        // private, on disk, ending with "/"; empty: tempFolder
    // Where the journals of reserved encoder outputs live; empty: tempFolder + "outputs/". Front
    // ends that share it clean up after each other, so both use the folder beside their
    // temporary files.
    QString outputJournalFolder;
    int parallelFiles = 1;       // files in work at once
    QString structureBase;       // see BatchJob::structureBase; empty: the files' common folder
};

// The batch the settings and places describe, with its queue left empty: the encoder's
// arguments, its nice value for this process, the repair pass when there is a validator. A null
// `encoder` is the default one (DefaultEncoder).
BatchJob MakeBatchJob(const EncoderSettings &settings, const BatchPlaces &places, const JobList *jobList,
                      std::shared_ptr<const Encoder> encoder = nullptr);
