// SPDX-License-Identifier: MIT
// The snapshot command: the frame a user sees right after start, with the
// command line's inputs applied, rendered on a headless Mesa context and
// written in the format its name asks for (or as PNG to standard output).
// Needs no display and no QGuiApplication.
//
// The state is reached the way the window reaches it: the records window
// creation sets, the activation keys (E lights the lamps, Backspace hides the
// monitors), then each option as the key presses or menu clicks it stands
// for, through the same key table and menu handlers.
//
// Limits: one picture per process (it uses the program's records).
#pragma once

#include "options/SnapshotOptions.h"

// Renders and writes options.File; returns the exit status, having printed
// one line on standard error for any failure. The file is written to a
// temporary file beside it and renamed only when complete. A name that holds
// anything but a regular file (a folder, a device, a FIFO, a socket, a
// symbolic link) is refused and left as it was.
int RunSnapshot(const TSnapshotOptions& options);
