#pragma once
// One conversion as the user makes it, for the tests that put its files on particular file
// systems: the source is opened with the Open button and converted with the Convert button,
// with a chosen folder as the current directory, and what the run showed is returned.

#include <QString>
#include <QStringList>
#include <string>

class ScriptedSeam;

// The source's name in these tests and the target that the program makes of it.
inline const std::string kSourceName = "SAT.ZCN";
inline const std::string kTargetName = "A2_xx_SAT.ZCN";
// The one box a conversion that succeeds shows, as ConversionRun::boxes has it.
inline const QString kSuccessBox = "Success: A2_xx_SAT.ZCN Created";

struct ConversionRun {
  bool opened = false;  // the Open check passed and Convert became available
  bool ended = false;   // the run was back to idle in time
  QStringList boxes;    // every box of the Open and the run, "caption: text"
  QStringList log;      // the status window's lines from the Open on

  // What went wrong, for the message of a failed check.
  QString Story() const;
};

// Opens `source` through the window's Open button (the seam answers the dialog), then
// presses Convert with `currentDir` as the current directory and waits until the run has
// ended. Convert is not pressed when the Open check refuses the source. The window must be
// idle; the seam's boxes are cleared first.
ConversionRun OpenAndConvert(ScriptedSeam& seam, const std::string& source,
                             const std::string& currentDir, int timeoutMs = 30000);

// The names in a folder, sorted, without "." and "..". A FUSE file system keeps a file
// that was removed while open under a ".fuse_hidden" name until its last close has
// reached the file system, which happens shortly after close(2) returns; those are waited
// for a while, and listed if they stay.
QStringList FolderNames(const std::string& folder);
