#pragma once

#include "encoder/encoder.h"

// How the encoder learns its process priority. The Linux build of the encoder refuses
// "--priority"; there the child gets a nice value instead (see EncoderNiceValue).
enum class PriorityForm { NiceValue, EncoderSwitch };

// The LAME encoder.
class LameEncoder final : public Encoder
{
public:
    explicit LameEncoder(PriorityForm priority = PriorityForm::NiceValue) : priority(priority) {}

    // One argument per entry, in the encoder's order: bitrate, channel mode, resampling, quality,
    // marks, priority (only with PriorityForm::EncoderSwitch), "-t" for constant bitrate,
    // "--nohist", "--noreplaygain".
    QStringList settingsArguments(const EncoderSettings &settings) const override;

    // The input-format switch of the file name's extension (--mp3input, --mp2input or
    // --mp1input; none for another extension), the settings part, then source and output, each
    // with "./" before it when it starts with '-', so that the encoder cannot take it for an
    // option.
    QStringList fileArguments(const QStringList &settingsArguments, const QString &fileName,
                              const QString &source, const QString &output) const override;

    // A LameStatusLine (lamestatusline.h).
    std::unique_ptr<ProgressReader> progressReader() const override;

private:
    PriorityForm priority;
};
