// The readers that read a file in blocks must find the same whatever the block size: a fault at a
// block's edge (a pointer kept across a refill, a search that runs past what is held) shows up
// as a different result, or as a sanitizer finding, with blocks of a few bytes.
#include "analysis/audiolength.h"
#include "analysis/frameheader.h"
#include "analysis/streamscan.h"

#include "mpegbytes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using namespace mpegbytes;

const int64_t kWalkBlocks[] = {1, 2, 7, 64, 4093, 65536, WalkBlockBytes};
const int64_t kScanReads[] = {1, 7, 64, 4096, 32768, 65536, ScanLargestRead};

std::string describe(const AudioLength &length)
{
    return "readable " + std::to_string(length.readable) + ", frames " + std::to_string(length.frames) + ", "
        + std::to_string(length.sampleRate) + " Hz, " + std::to_string(length.channels) + " channels, changes "
        + std::to_string(length.formatChanges);
}

bool same(const AudioLength &a, const AudioLength &b)
{
    return a.readable == b.readable && a.frames == b.frames && a.seconds == b.seconds
        && a.sampleRate == b.sampleRate && a.channels == b.channels && a.formatChanges == b.formatChanges;
}

// Checks both readers on `bytes` at every block size against their default.
void expectBlockSizeIndependent(const QByteArray &bytes, const std::string &name)
{
    MemorySource source(bytes);
    const AudioLength walked = WalkAudioLength(source);
    for (int64_t block : kWalkBlocks) {
        const AudioLength other = WalkAudioLength(source, 0, block);
        EXPECT_TRUE(same(walked, other)) << name << ": walk in blocks of " << block << " found "
                                         << describe(other) << " instead of " << describe(walked);
        const AudioLength firstFrame = WalkAudioLength(source, 1, block);
        EXPECT_EQ(firstFrame.frames, std::min<int64_t>(walked.frames, 1)) << name << ", block " << block;
    }
    StreamInfo scanned;
    const int accepted = ScanStream(source, scanned);
    for (int64_t read : kScanReads) {
        StreamInfo other;
        EXPECT_EQ(ScanStream(source, other, read), accepted) << name << ": scan with reads of " << read;
        EXPECT_TRUE(other == scanned) << name << ": scan with reads of " << read << " gave " << other.bitrate
                                      << " kbps instead of " << scanned.bitrate;
    }
}

QByteArray frameOf(const Header &h, char fill)
{
    QByteArray bytes = headerBytes(h);
    StreamInfo info;
    ReadFrameHeader(reinterpret_cast<const uint8_t *>(bytes.constData()), 4, info, 0);
    if (info.status != 1)
        return bytes; // an invalid header alone: junk that looks like a sync
    return bytes + QByteArray(info.frameLength - 4, fill);
}

// A random stream: runs of frames of a few formats, junk rich in sync bytes and tag starts,
// tags that are whole, cut short or lying about their size.
QByteArray randomStream(QRandomGenerator &random)
{
    QByteArray bytes;
    const int pieces = random.bounded(1, 40);
    for (int piece = 0; piece < pieces; ++piece) {
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            Header h;
            h.versionBits = std::array{0, 2, 3}[random.bounded(3)];
            h.layerBits = random.bounded(1, 4);
            h.bitrateIndex = random.bounded(1, 15);
            h.rateIndex = random.bounded(3);
            h.mode = random.bounded(4);
            h.padding = random.bounded(2);
            const int count = random.bounded(1, 30);
            for (int i = 0; i < count; ++i)
                bytes += frameOf(h, char(random.bounded(256)));
            break;
        }
        case 2: { // junk of sync bytes, tag letters and noise
            const int length = random.bounded(1, 3000);
            static const char alphabet[] = {'\xFF', '\xFB', '\xE2', 'I', 'D', '3', 'T', 'A', 'G', '\0', '\x04'};
            for (int i = 0; i < length; ++i)
                bytes += alphabet[random.bounded(int(sizeof alphabet))];
            break;
        }
        case 3: // an ID3v2 tag, maybe cut short
            bytes += id3v2Tag(random.bounded(2, 5), QByteArray(random.bounded(0, 2000), '\xFF'))
                         .left(random.bounded(3, 2100));
            break;
        case 4: { // a header that claims a size far beyond the data
            QByteArray header("ID3\x03\x00\x00", 6);
            for (int i = 0; i < 4; ++i)
                header += char(random.bounded(0x80));
            bytes += header;
            break;
        }
        default:
            bytes += id3v1Tag("t", "a", "b").left(random.bounded(3, 129));
            break;
        }
    }
    return bytes;
}

} // namespace

// Junk made of 'I' bytes (the start of an ID3 tag that is not one) across the walk's block edge:
// looking for a tag header there read a new block while the search went on in the old one.
TEST(ReadBlocks, TagLettersAcrossTheWalksBlockEdgeAreJunk)
{
    struct Case
    {
        const char *name;
        QByteArray junk;
    };
    const Case cases[] = {
        {"all 'I' for more than a block", QByteArray(int(WalkBlockBytes) + 100000, 'I')},
        {"'I' in the last bytes of a block", QByteArray(int(WalkBlockBytes) - 9, '\0') + QByteArray(9, 'I')
                                                 + QByteArray(int(WalkBlockBytes), '\0')},
        {"'ID3' cut off at a block's end", QByteArray(int(WalkBlockBytes) - 5, '\0') + QByteArray("ID3\x03", 4)
                                               + QByteArray(300000, '\0')},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = layer3Frames(10) + c.junk + layer3Frames(20);
        MemorySource source(bytes);
        const AudioLength length = WalkAudioLength(source);
        EXPECT_TRUE(length.readable) << c.name;
        // The frame right before the junk has no next header behind it: it is not counted.
        EXPECT_EQ(length.frames, 29) << c.name;
        expectBlockSizeIndependent(bytes, c.name);
    }
}

TEST(ReadBlocks, TheCorpusReadsTheSameInBlocksOfAnySize)
{
    const QString corpus = QStringLiteral(SONIVEX_SOURCE_DIR "/tests/fuzz/corpus");
    int files = 0;
    for (const char *folder : {"streamscan", "frameheader", "tags", "outputtags", "outputcheck"}) {
        const QDir dir(corpus + QLatin1Char('/') + QLatin1String(folder));
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            expectBlockSizeIndependent(file.readAll(), (QLatin1String(folder) + QLatin1Char('/') + name).toStdString());
            ++files;
        }
    }
    EXPECT_GT(files, 0) << "no corpus found under " << corpus.toStdString();
}

TEST(ReadBlocks, RandomStreamsReadTheSameInBlocksOfAnySize)
{
    QRandomGenerator random(20261213);
    for (int round = 0; round < 150; ++round) {
        const QByteArray bytes = randomStream(random);
        expectBlockSizeIndependent(bytes, "random stream " + std::to_string(round));
        if (HasFailure())
            break; // one input is enough to look at
    }
}
