// SPDX-License-Identifier: MIT
// The files the program writes on request (the snapshot's picture, the
// benchmark's JSON and plot) replace only a regular file of the user's, or
// take a name that is free. Writing beside and renaming over a device, a
// FIFO, a socket or a folder would put a plain file where they were; a
// symbolic link is refused rather than followed, so that a link planted in a
// shared folder (such as /tmp) cannot steer the output over a file it points
// at. Callers check before the work that makes the contents, and again just
// before the rename.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>

// Why `file` cannot be written (one line naming it), or "" when it can.
std::string OutputTargetProblem(const QString& file);

// Writes the whole of `bytes` to a temporary file beside `file` and renames
// it over `file` when complete; "" on success, else the one-line reason. The
// quit signals are held meanwhile (offscreen/headless/HeldSignals.h): one that comes
// before the rename leaves nothing and then ends the program.
std::string WriteWholeFile(const QString& file, const QByteArray& bytes);

// A picture encoded in `format` (a name Qt's image writer knows, as "png");
// false when it cannot be.
bool EncodePicture(const QImage& image, const char* format, QByteArray& bytes);
