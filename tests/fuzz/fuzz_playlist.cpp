// Playlist bytes of any kind: parsed as M3U and as PLS, whole and in uneven pieces, and every
// entry checked to be a full path below the root.
#include "platform/pathrules.h"
#include "joblist/playlist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const qsizetype length = qsizetype(size);
    for (PlaylistKind kind : {PlaylistKind::M3u, PlaylistKind::Pls}) {
        PlaylistParser whole(kind, QStringLiteral("/a/b/"));
        whole.feed(bytes, length);
        whole.finish();

        // The first byte picks a piece size; the result must not depend on it.
        const qsizetype piece = size > 0 ? qsizetype(data[0] % 17) + 1 : 1;
        PlaylistParser pieces(kind, QStringLiteral("/a/b/"));
        for (qsizetype at = 0; at < length; at += piece)
            pieces.feed(bytes + at, std::min(piece, length - at));
        pieces.finish();
        if (pieces.entries() != whole.entries())
            std::abort();
        for (const QString &entry : whole.entries()) {
            if (!IsValidFilePath(entry) || PlaylistKindOf(entry) != PlaylistKind::None)
                std::abort();
        }
    }
    const QString text = QString::fromUtf8(bytes, length);
    ResolveEntryPath(text, QStringLiteral("/"));
    TrimChars(text, QString(), true, true);
    return 0;
}
