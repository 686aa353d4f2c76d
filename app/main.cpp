// Program entry: start the application, make the main window and run until it closes.
// Every path ends with exit code 0; an exception is shown, not passed on.

#include "app/ProgramStart.h"
#include "platform/application/TApplication.h"
#include "platform/files/Exceptions.h"

using platform::Application;

int main() {
  try {
    StartProgram();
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
