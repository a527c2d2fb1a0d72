#pragma once
// The desktop's notification server (org.freedesktop.Notifications) on the
// session bus: what it can do, notifications shown and closed, and what the
// user did with them. Only signals from the server that answered our
// Notify calls count, and only for the ids it gave us.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct NotificationAction {
  std::string key;    // what ActionInvoked reports
  std::string label;  // what the button says
};

struct NotificationEvent {
  enum class Kind { action, closed };
  Kind kind = Kind::closed;
  std::uint32_t id = 0;
  std::string key;  // the action's key
};

class DesktopNotifications {
 public:
  DesktopNotifications();
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // The session bus ($DBUS_SESSION_BUS_ADDRESS, else the user's bus in
  // $XDG_RUNTIME_DIR); false with the reason in error.
  bool connect(std::string& error);

  // GetCapabilities: false with the reason when the server cannot be asked.
  bool capabilities(std::vector<std::string>& out, std::string& error);

  // Notify with the server's default timeout; the id, or 0 with the reason.
  std::uint32_t show(const std::string& app_name, const std::string& title,
                     const std::string& body, const std::vector<NotificationAction>& actions,
                     std::string& error);

  // CloseNotification; a server that has closed it already may refuse.
  void close(std::uint32_t id);

  // Waits up to timeout_ms for an action or a close of one of our
  // notifications. false when the time is up or the bus is gone (error
  // says which: empty for the time).
  bool next_event(int timeout_ms, NotificationEvent& event, std::string& error);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
