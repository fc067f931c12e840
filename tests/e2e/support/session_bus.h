#pragma once

#include <sys/types.h>

#include <string>

namespace orvex::testing {

// A private D-Bus session bus for the test's process and the programs it starts: a desktop
// session's bus, without any other program of the machine on it. Stopped with the object.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Points DBUS_SESSION_BUS_ADDRESS of this process, and of the programs it starts later, at
// `address`.
void useSessionBus(const std::string& address);
// A session bus address at which nothing answers: a session without a bus.
std::string absentSessionBus();

}  // namespace orvex::testing
