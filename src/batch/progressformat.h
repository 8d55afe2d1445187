#pragma once

#include <QString>

// Texts of the progress display.

// Seconds as time of day: "hh:mm:ss" from one hour on, else "mm:ss"; two digits each.
QString FormatTimeLeft(int seconds);

// The time left shown before the batch's first estimate: "9:59:59", as the progress window
// opens with it.
QString UnestimatedTimeLeftText();

// "12.34% - Name" while running; "12.34% Paused - Name" while paused or a stop question is open.
QString ProgressTitle(double overallProgress, const QString &programName);
QString PausedProgressTitle(double overallProgress, const QString &pausedText, const QString &programName);

// A text for a label that would take "&" as a mnemonic mark: every "&" doubled, so it shows.
QString LiteralLabelText(const QString &text);
