#include "analysis/tagtexts.h"

#include "analysis/id3text.h"

#include <QByteArray>

#include <cstring>

namespace {

constexpr int64_t kId3v2HeaderSize = 10;
constexpr int64_t kId3v1Size = 128;
constexpr int64_t kId3v1FieldSize = 30;

struct Id3v2Texts
{
    QString title, artist, album;
    bool found = false;
};

int64_t synchsafe(const uint8_t *b)
{
    return (int64_t(b[0]) << 21) + (int64_t(b[1]) << 14) + (int64_t(b[2]) << 7) + b[3];
}

QString *fieldFor(Id3v2Texts &texts, const char *id, int idLength)
{
    static constexpr struct {
        const char *id;
        int length;
        int field; // 0 title, 1 artist, 2 album
    } frames[] = {
        {"TIT2", 4, 0}, {"TPE1", 4, 1}, {"TALB", 4, 2},
        {"TT2", 3, 0},  {"TP1", 3, 1},  {"TAL", 3, 2},
    };
    for (const auto &frame : frames) {
        if (frame.length == idLength && std::memcmp(frame.id, id, size_t(idLength)) == 0)
            return frame.field == 0 ? &texts.title : frame.field == 1 ? &texts.artist : &texts.album;
    }
    return nullptr;
}

Id3v2Texts readId3v2(ByteSource &source)
{
    Id3v2Texts texts;
    uint8_t header[kId3v2HeaderSize];
    if (!source.readExactly(0, header, kId3v2HeaderSize))
        return texts;
    const int64_t tagEnd = Id3v2TagLength(header);
    const int major = header[3];
    if (tagEnd < 0 || major < 2 || major > 4)
        return texts;
    texts.found = true;

    const int idLength = major == 2 ? 3 : 4;
    const int64_t frameHeaderSize = major == 2 ? 6 : 10;
    int64_t position = kId3v2HeaderSize;
    if (major >= 3 && (header[5] & 0x40)) {
        // An extended header comes first: its size counts itself in version 4 (synchsafe) and
        // leaves out its own four size bytes in version 3.
        uint8_t size[4];
        if (!source.readExactly(position, size, 4))
            return texts;
        position += major == 4 ? synchsafe(size)
                               : 4 + ((int64_t(size[0]) << 24) | (int64_t(size[1]) << 16) | (int64_t(size[2]) << 8) | size[3]);
    }
    for (;;) {
        uint8_t frameHeader[10];
        if (!source.readExactly(position, frameHeader, frameHeaderSize))
            break;
        const uint8_t *s = frameHeader + idLength;
        int64_t size;
        if (major == 2)
            size = (int64_t(s[0]) << 16) | (int64_t(s[1]) << 8) | s[2];
        else if (major == 3)
            size = (int64_t(s[0]) << 24) | (int64_t(s[1]) << 16) | (int64_t(s[2]) << 8) | s[3];
        else
            size = synchsafe(s);
        const int64_t frameEnd = position + frameHeaderSize + size;
        if (size <= 0 || frameEnd > tagEnd)
            break; // padding reached, or a size that does not fit the tag

        if (QString *field = fieldFor(texts, reinterpret_cast<const char *>(frameHeader), idLength)) {
            const int64_t contentStart = position + frameHeaderSize;
            const int64_t textLength = size - 1;
            QString text;
            if (textLength >= 2) {
                // The frame must lie within the file before anything is allocated for it.
                if (frameEnd > source.size())
                    break;
                QByteArray content(qsizetype(size), Qt::Uninitialized);
                if (!source.readExactly(contentStart, content.data(), size))
                    break;
                const auto *bytes = reinterpret_cast<const uint8_t *>(content.constData());
                text = DecodeId3v2Text(bytes[0], bytes + 1, size_t(textLength));
            }
            *field = text;
            if (!texts.title.isEmpty() && !texts.artist.isEmpty() && !texts.album.isEmpty())
                break;
        }
        position = frameEnd;
    }
    return texts;
}

// The ID3v2 text when it is not empty, else the ID3v1 field, both without their surrounding
// spaces. The ID3v2 text is the better one whenever there is one: the ID3v1 field holds at most 30
// bytes in an encoding it does not name (a title in EUC-KR read as Latin-1 is longer, and wrong).
QString pickText(const QString &v2, const QString &v1)
{
    const QString a = TrimSpaces(v2);
    return a.isEmpty() ? TrimSpaces(v1) : a;
}

} // namespace

int64_t Id3v2TagLength(const uint8_t *header)
{
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        return -1;
    return synchsafe(header + 6) + kId3v2HeaderSize;
}

TagTexts ReadTagTexts(ByteSource &source)
{
    const Id3v2Texts v2 = readId3v2(source);

    QString v1Title, v1Artist, v1Album;
    bool v1Found = false;
    const int64_t size = source.size();
    uint8_t tag[kId3v1Size];
    if (size >= kId3v1Size && source.readExactly(size - kId3v1Size, tag, kId3v1Size) && tag[0] == 'T'
        && tag[1] == 'A' && tag[2] == 'G') {
        v1Found = true;
        v1Title = DecodeId3v1Field(tag + 3, kId3v1FieldSize);
        v1Artist = DecodeId3v1Field(tag + 3 + kId3v1FieldSize, kId3v1FieldSize);
        v1Album = DecodeId3v1Field(tag + 3 + 2 * kId3v1FieldSize, kId3v1FieldSize);
    }

    TagTexts texts;
    texts.anyTag = v2.found || v1Found;
    texts.title = pickText(v2.title, v1Title);
    texts.artist = pickText(v2.artist, v1Artist);
    texts.album = pickText(v2.album, v1Album);
    return texts;
}

TagTexts ReadTagTexts(const QString &path)
{
    InputFile file;
    if (!file.open(path))
        return TagTexts();
    FileSource source = file.source();
    return ReadTagTexts(source);
}
