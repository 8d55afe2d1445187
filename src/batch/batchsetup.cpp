/*
 * Builds a BatchJob from the settings and the front end's places, leaving the queue to the caller.
 */
#include "batch/batchsetup.h"

#include "encoder/validator.h"
#include "encoder/encoderpriority.h"

BatchJob MakeBatchJob(const EncoderSettings &settings, const BatchPlaces &places, const JobList *jobList,
                      std::shared_ptr<const Encoder> encoder)
{
    BatchJob job;
    job.jobList = jobList;
    job.settings = settings;
    // A null encoder leaves job.encoder as BatchJob holds it by default.
    if (encoder)
        job.encoder = std::move(encoder);
    job.encoderArguments = job.encoder->settingsArguments(settings);
    job.encoderPath = places.encoderPath;
    if (!places.validatorPath.isEmpty())
        job.repair = [validator = places.validatorPath](const QString &file, qint64 limitMs,
                                                         const std::atomic<bool> *stop) {
            return RepairWithValidator(validator, file, limitMs, stop);
        };
    job.tempFolder = places.tempFolder;
    job.repairFolder = places.repairFolder;
    job.outputJournalFolder = places.outputJournalFolder;
    if (job.outputJournalFolder.isEmpty() && !places.tempFolder.isEmpty())
        job.outputJournalFolder = places.tempFolder + QStringLiteral("outputs/");
    job.encoderNice = EncoderNiceValueForThisProcess(settings.encoderPriority);
    job.structureBase = places.structureBase;
    job.parallelFiles = places.parallelFiles;
    return job;
}
