#pragma once
// What assistive technology (screen readers) is told about the skinned controls that Qt
// cannot tell by itself: the main window is a window, the picture panel and the link
// label are links that can be pressed, and a panel is a group of controls.

namespace platform {

// Installs the descriptions once per process; Application->Initialize calls it, before
// any window is made.
void InstallAccessibility();

}  // namespace platform
