#pragma once

#include "encoder/encodersettings.h"
#include "encoder/lameencoder.h"

#include <QStringList>

// The settings part of the LAME encoder's command line (LameEncoder::settingsArguments), for
// the places that show it without running a batch.
QStringList BuildEncoderArguments(const EncoderSettings &settings,
                                  PriorityForm priority = PriorityForm::NiceValue);

// The arguments as one line for display: each argument followed by one space.
QString EncoderArgumentText(const QStringList &arguments);
