#pragma once

#include <QString>

class QIODevice;
struct InfoTable;

// The header that opens each of the Language, Presets and Properties files:
//   identifier line  InfoTable entry 3 in ISO-8859-1, then one LF byte (no terminating zero)
//   format version   IEEE-754 single-precision float, little-endian (InfoTable entry 4 as a number)
//   marker bytes     0x01 0x00
// With the identifier ABC and version 2.53 the header is 41 42 43 0A 85 EB 21 40 01 00.
struct SettingsFileHeader
{
    QString identifier;   // the program's short identifier
    float version = 0.0f; // the current format version

    // Identifier from entry 3, version from entry 4 parsed as a decimal number (0 when it is none).
    static SettingsFileHeader fromInfoTable(const InfoTable &info);
};

// Writes the four header fields at the device's position. False when the device refused a byte.
bool writeSettingsHeader(QIODevice &file, const SettingsFileHeader &header);

// Strict check: the identifier line matches exactly (the line ends at LF, CR, CR LF, a zero byte or
// the end; the line end is consumed), the version float equals the current one exactly and the
// markers are 1 and 0. On success the position is just behind the header; on failure it is
// somewhere inside it, so callers that try again rewind first.
bool checkSettingsHeader(QIODevice &file, const SettingsFileHeader &header);

// Lenient read: the same identifier and marker tests, but any version is taken. Returns the version
// read, or 0.0 when the identifier or a marker does not match. Callers rewind to offset 0 first.
float readSettingsHeaderVersion(QIODevice &file, const SettingsFileHeader &header);

// A version as its code: the version times 100, rounded to the nearest integer (2.53 gives 253,
// though the float holds 2.5299999...). -1 for a value that is not a sensible version (NaN,
// infinite, huge), so hostile files never reach undefined conversions.
int settingsVersionCode(float version);

// True for the codes written by earlier releases whose files the Properties and Presets readers
// still accept (200 ... 252). The current code is not among them: compare it separately.
bool isOlderSettingsVersionCode(int code);

// The portable-installation probe: true when one of "Language", "Presets", "Properties", each named
// with the prefix `programFolder` + identifier + "_", is a non-empty readable file whose header
// passes the strict check (so it carries the current version). `programFolder` ends with "/".
bool hasPortableSettings(const QString &programFolder, const SettingsFileHeader &header);
