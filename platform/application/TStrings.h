#pragma once
// The line list of a memo, kept on the UI thread. A line another thread adds is posted
// there and the caller goes on at once; it is in the memo before anything that thread asks
// of the UI thread afterwards. The other operations wait for the UI thread.

#include <string>
#include <vector>

class QPlainTextEdit;

namespace platform {

class TStrings {
 public:
  explicit TStrings(QPlainTextEdit* view);

  void Add(const std::string& line);  // appends at the end
  void Delete(int index);
  void Clear();  // removes every line
  int Count() const;
  std::vector<std::string> All() const;

 private:
  void Append(const std::string& line);
  void Show();
  QPlainTextEdit* view_;
  std::vector<std::string> lines_;
};

}  // namespace platform
