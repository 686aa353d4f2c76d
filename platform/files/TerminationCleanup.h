#pragma once
// Files that must not outlive the process when it is told to end. A conversion registers
// the files it creates (its temporary files and the hidden target it writes); when the
// program receives a signal that ends a process and can be caught (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM), those still standing are removed
// before it ends as the signal would end it. Only a file that is still the one registered
// (same device and inode at the same name) is removed, never whatever took its name since.
// On Windows the console's control events (Ctrl+C, Ctrl+Break, the console closed, log off,
// shut down) take the signals' place.

#include <sys/types.h>

#include <string>

namespace platform {

// Installs the handler of those signals; later calls do nothing. It also ignores SIGXFSZ,
// so that a write beyond the user's file-size limit fails like any other failed write
// instead of ending the program.
void InstallTerminationCleanup();

// Removes now the registered files that are still standing, for an end of the process
// that comes without a signal (the display lost, exit called from a library). No create
// may begin afterwards. Only async-signal-safe calls: it may run from a handler or from an
// exit hook.
void RemoveRegisteredFilesNow();

// Brackets the creation of a file, up to its registration, so that an end of the process
// meanwhile waits for the registration and then removes the file. BeginCreate is false
// once the process is ending: the file must not be created.
bool BeginCreate();
void EndCreate();

// Registers the file open as fd, just created at name in the folder open as folder.
// Without a free place the file is simply not registered.
void RemoveOnTermination(int folder, const std::string& name, int fd);
// Forgets a registered file, given as the file open as fd: it was deleted, renamed or is
// to be kept.
void ForgetOnTermination(int fd);
#ifndef _WIN32
// The same two by device and inode, for a file that is registered before it is given its
// name, so that no moment is left uncovered. Windows has no such numbers (its ino_t cannot
// hold a file's index); there every registered file is one the program holds open.
void RemoveOnTermination(int folder, const std::string& name, dev_t device, ino_t inode);
void ForgetOnTermination(dev_t device, ino_t inode);
#endif

}  // namespace platform
