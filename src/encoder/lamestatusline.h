#pragma once

#include "encoder/encoder.h"

#include <QString>

#include <optional>

// Reads the LAME encoder's status line ("  123/4567   ( 3%)| ...") for the share of the file done.
// The first line whose total frame count sits where expected locks the reader onto that total;
// later lines then give the current frame count. One reader per encoder run.
class LameStatusLine final : public ProgressReader
{
public:
    // Feeds one line. Returns the file's percentage (0..100) when the line gave one, nothing
    // when it only set the total or held nothing usable.
    std::optional<float> parse(const QString &line) override;

    bool locked() const { return totalFrames > 0; }
    int total() const { return totalFrames; }

private:
    int totalFrames = 0;
};
