/*
 * Gives TStream helpers built only on its virtual Read, Write and Seek: the buffer calls raise on
 * any short transfer, and the position and size come from seeking.
 */
#include "platform/files/TStream.h"

#include "platform/files/Exceptions.h"

namespace platform {

void TStream::ReadBuffer(void* buffer, int32_t count) {
  // A zero count skips Read, so an empty request never raises, even at the end of the data.
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::Position() {
  return Seek(0, soFromCurrent);
}

int64_t TStream::Size() {
  const int64_t position = Seek(0, soFromCurrent);
  const int64_t size = Seek(0, soFromEnd);
  // Restoring the saved position leaves the stream where Size found it.
  Seek(position, soFromBeginning);
  return size;
}

}  // namespace platform
