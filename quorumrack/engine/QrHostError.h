#pragma once
// The host engine's exception: a message text, raised by the plug-in loader
// and by the program and bank stream format, caught by their callers.
#include <stdexcept>
#include <string>

class HostError : public std::runtime_error {
 public:
  explicit HostError(const char* message) : std::runtime_error(message) {}
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};
