#pragma once

#include "encoder/encodersettings.h"

#include <QStringList>

// How the encoder learns its process priority. The Linux build of the encoder refuses
// "--priority"; there the child gets a nice value instead (see EncoderNiceValue).
enum class PriorityForm { NiceValue, EncoderSwitch };

// The settings part of the encoder's command line, one argument per entry, in the encoder's
// order: bitrate, channel mode, resampling, quality, marks, priority (only with
// PriorityForm::EncoderSwitch), "-t" for constant bitrate, "--nohist", "--noreplaygain".
// The batch worker adds the input-format switch and the file names.
QStringList BuildEncoderArguments(const EncoderSettings &settings,
                                  PriorityForm priority = PriorityForm::NiceValue);

// The arguments as one line for display: each argument followed by one space.
QString EncoderArgumentText(const QStringList &arguments);
