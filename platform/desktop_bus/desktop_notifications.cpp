/*
 * Talks to the notification server over the session bus and turns its signals into a queue of
 * events. connect must succeed before the other calls, since they use the library and the bus it
 * sets up. show records the server's name and the id it gets; the signal handlers check both and
 * put what passes into events. The handlers run when next_event lets the bus process its messages,
 * so a click waits until next_event is called.
 */
#include "platform/desktop_bus/desktop_notifications.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/clock.h"
#include "platform/desktop_bus/sd_bus_library.h"

namespace platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Set by the first connect that loaded the library.
const SdBusCalls* sd = nullptr;

std::string bus_error(const sd_bus_error& e, int r) {
  // An error sent by the server has a name and perhaps a text; for a failure on this side only the
  // negative errno in r tells the reason.
  if (sd->error_is_set(&e)) return std::string(e.name) + (e.message ? std::string(": ") + e.message : "");
  return std::strerror(r < 0 ? -r : r);
}

}  // namespace

struct DesktopNotifications::State {
  sd_bus* bus = nullptr;
  sd_bus_slot* action_slot = nullptr;
  sd_bus_slot* closed_slot = nullptr;
  std::string server;  // the unique name that answered Notify
  // An id stays here after close(), so the server's signal about that close still passes ours().
  std::vector<std::uint32_t> ids;
  std::deque<NotificationEvent> events;

  ~State() {
    if (!sd) return;  // never connected
    // The slots go before the bus they belong to. Null ones, left by a connect that stopped early,
    // are accepted by these calls.
    sd->slot_unref(action_slot);
    sd->slot_unref(closed_slot);
    sd->flush_close_unref(bus);
  }

  // Signals from anyone but our server, or for ids it did not give us,
  // are another program's business.
  bool ours(sd_bus_message* m, std::uint32_t id) const {
    // A signal carries its sender's unique name, not kService, so it is compared with the name
    // taken from a Notify reply.
    const char* sender = sd->message_get_sender(m);
    return sender && !server.empty() && server == sender &&
           std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  static int on_action(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<State*>(data);
    std::uint32_t id = 0;
    const char* key = nullptr;
    if (sd->message_read(m, "us", &id, &key) < 0 || !self->ours(m, id)) return 0;
    // key points into the message, so the event takes a copy.
    self->events.push_back({NotificationEvent::Kind::action, id, key ? key : ""});
    return 0;
  }
  static int on_closed(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<State*>(data);
    std::uint32_t id = 0, reason = 0;
    if (sd->message_read(m, "uu", &id, &reason) < 0 || !self->ours(m, id)) return 0;
    self->events.push_back({NotificationEvent::Kind::closed, id, {}});
    return 0;
  }
};

DesktopNotifications::DesktopNotifications() : state_(std::make_unique<State>()) {}
// Defaulted here, where State is a complete type, as unique_ptr needs in order to delete it.
DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::connect(std::string& error) {
  if (!sd) sd = sd_bus_calls(error);
  if (!sd) return false;
  int r = sd->open_user(&state_->bus);
  if (r < 0) {
    state_->bus = nullptr;
    error = r == -ENOMEDIUM ? "neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set"
                            : std::strerror(-r);
    return false;
  }
  // The address may name a socket nobody listens on: the greeting tells.
  const char* unique = nullptr;
  r = sd->get_unique_name(state_->bus, &unique);
  if (r < 0) {
    error = std::strerror(-r);
    return false;
  }
  // Subscribed before the first notification shows, so that no click on it
  // can come before we listen.
  r = sd->match_signal(state_->bus, &state_->action_slot, nullptr, kPath, kInterface,
                          "ActionInvoked", State::on_action, state_.get());
  if (r >= 0)
    r = sd->match_signal(state_->bus, &state_->closed_slot, nullptr, kPath, kInterface,
                            "NotificationClosed", State::on_closed, state_.get());
  if (r < 0) {
    error = std::strerror(-r);
    return false;
  }
  return true;
}

bool DesktopNotifications::capabilities(std::vector<std::string>& out, std::string& error) {
  sd_bus_error e = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int r = sd->call_method(state_->bus, kService, kPath, kInterface, "GetCapabilities", &e,
                             &reply, "");
  char** names = nullptr;
  if (r >= 0) r = sd->message_read_strv(reply, &names);
  if (r < 0) error = bus_error(e, r);
  out.clear();
  for (char** p = names; p && *p; ++p) {
    out.emplace_back(*p);
    // The array and the strings in it were allocated for the caller, so both are freed here.
    std::free(*p);
  }
  std::free(names);
  sd->error_free(&e);
  sd->message_unref(reply);
  return r >= 0;
}

std::uint32_t DesktopNotifications::show(const std::string& app_name, const std::string& title,
                                         const std::string& body,
                                         const std::vector<NotificationAction>& actions,
                                         std::string& error) {
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error e = SD_BUS_ERROR_NULL;
  // Each later step runs only while r is not negative, so the first failure is the one reported.
  int r = sd->message_new_method_call(state_->bus, &call, kService, kPath, kInterface, "Notify");
  // The 0 replaces no earlier notification, and the empty string names no icon.
  if (r >= 0) r = sd->message_append(call, "susss", app_name.c_str(), 0u, "", title.c_str(), body.c_str());
  if (r >= 0) r = sd->message_open_container(call, 'a', "s");
  // The array is flat, key then label: two actions make four strings.
  for (const NotificationAction& a : actions)
    if (r >= 0) r = sd->message_append(call, "ss", a.key.c_str(), a.label.c_str());
  if (r >= 0) r = sd->message_close_container(call);
  // The empty dictionary of hints takes only its count, 0; the -1 is the timeout.
  if (r >= 0) r = sd->message_append(call, "a{sv}i", 0u, -1);
  if (r >= 0) r = sd->call(state_->bus, call, 0, &e, &reply);
  std::uint32_t id = 0;
  if (r >= 0) r = sd->message_read(reply, "u", &id);
  if (r < 0) {
    error = bus_error(e, r);
    id = 0;
  } else if (const char* sender = sd->message_get_sender(reply)) {
    state_->server = sender;
  }
  if (id != 0) state_->ids.push_back(id);
  sd->error_free(&e);
  sd->message_unref(reply);
  sd->message_unref(call);
  return id;
}

void DesktopNotifications::close(std::uint32_t id) {
  sd_bus_error e = SD_BUS_ERROR_NULL;
  sd->call_method(state_->bus, kService, kPath, kInterface, "CloseNotification", &e, nullptr,
                     "u", id);
  sd->error_free(&e);
}

bool DesktopNotifications::next_event(int timeout_ms, NotificationEvent& event,
                                      std::string& error) {
  error.clear();
  // A negative timeout counts as 0, which still handles what has already arrived before giving up.
  const std::int64_t end = monotonic_ms() + std::max(timeout_ms, 0);
  for (;;) {
    // Looked at before the bus, since one signal handled below may have queued an event; each call
    // hands out one, oldest first.
    if (!state_->events.empty()) {
      event = state_->events.front();
      state_->events.pop_front();
      return true;
    }
    const int r = sd->process(state_->bus, nullptr);
    if (r < 0) {
      error = std::strerror(-r);
      return false;
    }
    if (r > 0) continue;  // more may be queued
    const std::int64_t now = monotonic_ms();
    if (now >= end) return false;
    // The bus counts in microseconds: 250 ms left become 250,000.
    const int w = sd->wait(state_->bus, static_cast<std::uint64_t>(end - now) * 1000u);
    // An interrupted wait goes round again with the time that is left.
    if (w < 0 && w != -EINTR) {
      error = std::strerror(-w);
      return false;
    }
  }
}

}  // namespace platform
