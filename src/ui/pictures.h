#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <array>

// The pictures the windows show, decoded once at start-up from the data compiled into the program.
// Numbers follow the program's picture numbering: 1 the program icon, 2 to 5 the toolbar images,
// 6 to 11 the offer pictures of the progress banner, 12 the link image of the chosen language.
struct ProgramPictures
{
    QImage icon;                      // 1
    std::array<QImage, 4> toolbar;    // 2 to 5: add files, add folder, remove, start
    std::array<QImage, 6> offers;     // 6 to 11: per offer a tall and a square picture
    QImage link;                      // 12

    // Picture number 1 to 12, or a null image for any other number.
    const QImage &picture(int number) const;
};

// The PNG data compiled into the program under the given file name; empty when there is none.
QByteArray EmbeddedPicture(const char *fileName);

// Decodes every picture; `iconFile` holds the program icon file and `language` (0..12) picks the
// link image variant. Returns false when the icon, the link image or an offer picture did not
// decode; the toolbar images may be missing (their buttons then show text only).
bool LoadProgramPictures(const QByteArray &iconFile, int language, ProgramPictures &pictures);

// The sizes of the program icon that the program carries and installs into the icon theme.
inline constexpr std::array<int, 8> ProgramIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The windows' icon: the installed "sonivex" icon of the desktop's icon theme at every size it
// has, else every size the program carries, else `fallback`.
QIcon ProgramWindowIcon(const QImage &fallback = QImage());
