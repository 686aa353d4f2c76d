// Program entry: read the command line, start the application, make the main window and
// run until it closes. A run ends with exit code 0; an exception is shown, not passed on.
// The command line alone ends the program early: 0 after help or the version, 2 after a
// usage error; without a display the start ends with 1.

#include "app/ProgramStart.h"
#include "platform/application/TApplication.h"
#include "platform/files/Exceptions.h"

using platform::Application;

int main(int argc, char** argv) {
  try {
    if (const std::optional<int> status = StartFromCommandLine(argc, argv)) return *status;
    Application->Run();
  } catch (const platform::Exception& e) {
    Application->ShowException(e);
  } catch (...) {
    try {
      throw platform::Exception("");
    } catch (const platform::Exception& e) {
      Application->ShowException(e);
    }
  }
  return 0;
}
