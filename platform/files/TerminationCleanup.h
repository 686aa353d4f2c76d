#pragma once
// Files that must not outlive the process when it is told to end. A conversion registers
// the files it creates (its temporary files and the hidden target it writes); when the
// program receives SIGTERM, SIGINT or SIGHUP, those still standing are removed before it
// ends as the signal would end it. Only a file that is still the one registered (same
// device and inode at the same name) is removed, never whatever took its name since.

#include <string>

namespace platform {

// Installs the handler of the three termination signals; later calls do nothing.
void InstallTerminationCleanup();

// Removes now the registered files that are still standing, for an end of the process
// that comes without a signal (the display lost, exit called from a library). Only
// async-signal-safe calls: it may run from a handler or from an exit hook.
void RemoveRegisteredFilesNow();

// Registers the file open as fd, just created at name (relative to the current directory
// or absolute). Without a free place the file is simply not registered.
void RemoveOnTermination(int fd, const std::string& name);
// Forgets a registered name: the file was deleted, renamed or is to be kept.
void ForgetOnTermination(const std::string& name);

}  // namespace platform
