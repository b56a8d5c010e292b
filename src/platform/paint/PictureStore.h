#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The built-in pictures, decoded straight to the size they are drawn at.
// Safe to call from any thread: a decode may run off the GUI thread.
namespace PictureStore {

// The picture's own size; only its header is read.
QSize pictureSize(const QString &path);

// The copy of a built-in picture decoded during the build, drawn where it
// lies in the program; a null image when there is none.
QImage prescaledCopy(const QString &path);

// Hands the pages of that copy back to the system: once it has been drawn
// where a sharper picture is on its way, it is read in again only if it is
// drawn once more meanwhile.
void releaseCopy(const QString &path);

// Whether a picture of this size comes from the build's copy (as it is,
// or scaled down from it) rather than from the decoder.
bool fromCopy(const QString &path, const QSize &deviceSize);

// Whether the picture of this size is the build's copy as it is: no work.
bool atHand(const QString &path, const QSize &deviceSize);

// The picture at `deviceSize`. Transparency goes by the palette index:
// only the transparent index is see-through, black stays black.
QImage decode(const QString &path, const QSize &deviceSize, bool transparent);

} // namespace PictureStore
