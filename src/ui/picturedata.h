#pragma once

// The PNG files of resources/pictures, compiled into the program by the build.
struct PictureBlob
{
    const char *name;
    const unsigned char *data;
    int size;
};

extern const PictureBlob kPictureBlobs[];
extern const int kPictureBlobCount;
