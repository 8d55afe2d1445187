// Build-time tool: stores a program inside Sonivex. Reads a file, compresses it with zlib (RFC 1950)
// and writes a C++ source that defines one PayloadData constant with the compressed bytes, the
// expanded size and the SHA-256 of the original file.
//
//   payloadembed INPUT OUTPUT.cpp SYMBOL

#include <QByteArrayView>
#include <QCryptographicHash>

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT.cpp SYMBOL\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "payloadembed: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> raw((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (raw.empty() || raw.size() > 0x7FFFFFFFu) {
        std::fprintf(stderr, "payloadembed: %s is empty or too large\n", argv[1]);
        return 1;
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "payloadembed: compression failed\n");
        return 1;
    }
    packed.resize(packedSize);
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(raw.data(), qsizetype(raw.size())), QCryptographicHash::Sha256);

    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::FILE *out = std::fopen(tmp.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "payloadembed: cannot write %s\n", tmp.c_str());
        return 1;
    }
    std::fprintf(out, "// Generated from %s by payloadembed. Do not edit.\n", argv[1]);
    std::fprintf(out, "#include \"shell/payloaddata.h\"\n\nnamespace {\nconst unsigned char bytes[] = {\n");
    for (size_t i = 0; i < packed.size(); ++i)
        std::fprintf(out, "%u,%s", unsigned(packed[i]), (i % 24 == 23) ? "\n" : "");
    std::fprintf(out, "\n};\n} // namespace\n\n");
    std::fprintf(out, "const PayloadData %s = {bytes, %lu, %lu, {", argv[3],
                 static_cast<unsigned long>(packed.size()), static_cast<unsigned long>(raw.size()));
    for (qsizetype i = 0; i < digest.size(); ++i)
        std::fprintf(out, "%s0x%02X", i == 0 ? "" : ",", unsigned(quint8(digest[i])));
    std::fprintf(out, "}};\n");
    const bool ok = std::fflush(out) == 0 && !std::ferror(out);
    std::fclose(out);
    if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "payloadembed: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
