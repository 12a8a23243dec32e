#pragma once
// An X server of the test's own (Xvfb on a free display that it picks itself), and the X
// clients started on it, ended however the test ends. Every wait has a monotonic deadline.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

class VirtualDisplay {
 public:
  VirtualDisplay();  // throws std::runtime_error when Xvfb does not come up
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& Name() const { return name_; }  // ":N", for DISPLAY
  // The first window whose name matches the pattern (xdotool search --name), waiting for it;
  // nullopt at the deadline.
  std::optional<std::string> WaitForWindow(const std::string& pattern,
                                           std::chrono::milliseconds timeout);
  bool HasWindow(const std::string& pattern);
  // The process that owns a window; 0 when unknown. The display ends it with itself.
  pid_t WindowPid(const std::string& window);
  // Keys (xdotool's names, such as "ctrl+q") sent to a window.
  void SendKeys(const std::string& window, const std::string& keys);

 private:
  std::string Xdotool(const std::string& arguments);

  pid_t server_ = 0;
  std::string name_;
};

// Whether a program is found along PATH.
bool HaveProgram(const std::string& name);
