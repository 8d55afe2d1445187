#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// M3U, M3U8 and PLS playlists. Only local paths are taken: web addresses are set apart (the
// adding names them as left out) and entries that name playlists themselves are dropped, so
// playlists never nest.

enum class PlaylistKind { None, M3u, Pls };

// The kind decided by the path's extension ("m3u", "m3u8", "pls", in any case).
PlaylistKind PlaylistKindOf(const QString &path);

// Removes every leading (left) and trailing (right) character that occurs in `chars`; an empty
// set means space, U+00FF and tab.
QString TrimChars(const QString &text, const QString &chars, bool left, bool right);

// Makes a playlist entry a full path below `baseFolder` (which ends with "/"). Absolute entries
// stay as they are; "../" at the start climbs one folder each (never above the root). In relative
// entries "\" also separates folders, since playlists made on Windows are common. Windows-only
// forms (drive letters, network paths, "%" variables) are returned unchanged.
QString ResolveEntryPath(const QString &entry, const QString &baseFolder);

// Turns playlist bytes, fed in pieces of any size, into entries. Lines end at CR, LF or NUL and
// are read as UTF-8; a leading byte-order mark is ignored.
class PlaylistParser
{
public:
    PlaylistParser(PlaylistKind kind, QString baseFolder);

    void feed(const char *data, qsizetype size);
    void finish(); // takes a last line that has no line end

    const QStringList &entries() const { return entries_; }
    // The entries that are web addresses ("scheme://..."), as the playlist has them.
    const QStringList &webAddresses() const { return webAddresses_; }

    // No path can be longer than the system allows (4096 bytes); a line this long is skipped
    // without being kept in memory.
    static constexpr qsizetype MaxLineBytes = 65536;

private:
    void takeLine();
    void takeEntry(QString entry);

    PlaylistKind kind_;
    QString baseFolder_;
    QByteArray line_;
    bool overlong_ = false;
    bool firstLine_ = true;
    QStringList entries_;
    QStringList webAddresses_;
};

// True for an entry that starts with a web address's scheme and "://" (http, https, ftp, ...).
bool IsWebAddress(const QString &entry);

// Appends the playlist's usable entries to `entries` and returns how many were appended: 0 when
// the path is not a playlist, cannot be opened or yields nothing. Its web addresses go to
// `webAddresses` when given.
int ReadPlaylist(const QString &path, QStringList &entries, QStringList *webAddresses = nullptr);
