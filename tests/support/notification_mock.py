#!/usr/bin/python3
"""The test's side of the mock notification server on the bus that
DBUS_SESSION_BUS_ADDRESS names.

  notification_mock.py calls              each call as a JSON line: method, args
  notification_mock.py action ID KEY      emits ActionInvoked(ID, KEY)
  notification_mock.py closed ID REASON   emits NotificationClosed(ID, REASON)
  notification_mock.py spoof ID KEY       ActionInvoked(ID, KEY) from another
                                          connection than the server's
"""
import json
import sys

import dbus
import dbus.lowlevel

PATH = '/org/freedesktop/Notifications'
IFACE = 'org.freedesktop.Notifications'


def plain(value):
    if isinstance(value, (dbus.Array, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.String, str)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    return int(value)


def main():
    mock = dbus.Interface(dbus.SessionBus().get_object(IFACE, PATH), 'org.freedesktop.DBus.Mock')
    command = sys.argv[1]
    if command == 'calls':
        for _, method, args in mock.GetCalls():
            print(json.dumps({'method': str(method), 'args': plain(args)}))
    elif command == 'action':
        mock.EmitSignal(IFACE, 'ActionInvoked', 'us', [dbus.UInt32(int(sys.argv[2])), sys.argv[3]])
    elif command == 'closed':
        mock.EmitSignal(IFACE, 'NotificationClosed', 'uu',
                        [dbus.UInt32(int(sys.argv[2])), dbus.UInt32(int(sys.argv[3]))])
    elif command == 'spoof':
        bus = dbus.SessionBus()
        message = dbus.lowlevel.SignalMessage(PATH, IFACE, 'ActionInvoked')
        message.append(dbus.UInt32(int(sys.argv[2])), sys.argv[3], signature='us')
        bus.send_message(message)
        bus.flush()
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main()
