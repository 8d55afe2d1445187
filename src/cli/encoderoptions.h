#pragma once

#include "encoder/encodersettings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The encoder settings a batch takes on the command line: every field a user sets in the window's
// settings panel and encoder options, each checked against what the window allows. They start
// from the chosen preset and replace only the fields named.
class EncoderOverrides
{
public:
    // The options, to add to a command's parser.
    static QList<QCommandLineOption> options();

    // Reads the options set in `parser`. Returns a usage error's message (without the command's
    // name), or nothing when every value is one the window allows.
    std::optional<QString> read(const QCommandLineParser &parser);

    // Puts the values read into `settings`. Returns a message when the result is not a setting
    // the window allows (a minimum bitrate above the maximum the preset keeps, for one).
    std::optional<QString> applyTo(EncoderSettings &settings) const;

    bool empty() const { return changes.isEmpty(); }

private:
    QList<std::pair<EncoderSettingsByte, qint8>> changes;
    bool variableLimits = false; // --min, --max or --strict-min: the advanced variable mode
};
