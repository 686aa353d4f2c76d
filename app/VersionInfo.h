#pragma once
// The program's version record.

namespace version_info {

constexpr const char* kFileVersion = "1.0.0.0";
constexpr const char* kCompanyName = "ZARVO";
constexpr const char* kApplicationName = "zcn-converter";
constexpr const char* kDesktopFileName = "example.zarvo.zcnconverter";

}  // namespace version_info

class QIcon;

namespace version_info {

// The icon MAINICON in its five sizes, from the pictures Apply began to read, or read now.
QIcon MainIcon();
// Makes the version record known to the running program and begins to read the icon's
// pictures on a thread of their own, while the window is being built.
void Apply();

}  // namespace version_info
