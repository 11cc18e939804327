// SPDX-License-Identifier: MIT
// The snapshot command's options as values, and the parsers that turn each
// option's text into them. No toolkit, no GL: the command line hands strings
// in, and the renderer applies the result through the key table and menu.
//
// Each parser returns an empty string on success, or the one-line reason the
// text was refused (naming the text and what is accepted).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A whole decimal number with an optional leading minus and nothing else
// (no plus sign, no spaces, no other base); false past the int range.
bool WholeNumber(std::string_view text, int& value);

// How the picture is encoded, chosen by the file name's suffix.
enum class TPictureFormat { Png, Jpeg, Bmp, Ppm };

struct TSnapshotOptions {
    std::string File;  // "-" for standard output
    TPictureFormat Format = TPictureFormat::Png;
    int Width = 1920;
    int Height = 1080;
    uint16_t ViewKey = 0;          // a look key's virtual-key code, vkNone for the start view
    bool LampsOn = true;           // as the first activation leaves them
    int SunPresses = 0;            // presses of 0 (positive) or 9 (negative)
    std::vector<int> HiddenItems;  // popup-menu items to click once each, in menu order
    bool Smooth = false;           // the smoothing menu item clicked once
};

// The sun presses are bounded: past a few hundred doublings the strength has
// long saturated, and a huge count would only spin.
inline constexpr int kMaxSunPresses = 1000;

// The picture file: a name ending in .png, .jpg, .jpeg, .bmp or .ppm (in
// any letter case) takes that format; "-" is standard output, as PNG. Any
// other suffix, or none, is refused rather than guessed: a picture.gif full
// of PNG bytes would mislead every program that opens it.
std::string ParseSnapshotFile(std::string_view text, std::string& file, TPictureFormat& format);
// The name the image writer knows the format by ("png", "jpeg", ...).
const char* PictureFormatName(TPictureFormat format);

std::string ParseSnapshotSize(std::string_view text, int& width, int& height);
std::string ParseSnapshotView(std::string_view text, uint16_t& key);
std::string ParseSnapshotLamps(std::string_view text, bool& on);
std::string ParseSnapshotSun(std::string_view text, int& presses);
std::string ParseSnapshotHidden(std::string_view text, std::vector<int>& menuItems);
