# A second device on the test's calendar, played by python3-caldav.
# phone.py URL USER PASSWORD CALENDAR_URL COMMAND ARGS...; USER and PASSWORD
# may be empty (no login); PHONE_CA names the certificate of a TLS server.
import datetime
import os
import sys

import caldav

url, user, password, calendar_url, command = sys.argv[1:6]
args = sys.argv[6:]
client = caldav.DAVClient(url=url, username=user or None, password=password or None,
                          ssl_verify_cert=os.environ.get("PHONE_CA") or True)
calendar = caldav.Calendar(client=client, url=calendar_url)


def vcalendar(uid, body):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//a test phone//EN\r\nBEGIN:VEVENT\r\n"
            "UID:%s\r\nDTSTAMP:20261201T000000Z\r\n%sEND:VEVENT\r\nEND:VCALENDAR\r\n" % (uid, body))


def find(summary):
    for event in calendar.events():
        if event.vobject_instance.vevent.summary.value == summary:
            return event
    sys.exit("no event " + summary)


def day(text):
    return datetime.date(int(text[0:4]), int(text[4:6]), int(text[6:8]))


def alarm_days(vevent):
    """The day the first alarm's relative trigger rings on, as days before the
    start (-PT15H, 09:00 the day before, is 1), or '-'."""
    for alarm in vevent.contents.get("valarm", []):
        trigger = alarm.trigger.value
        if isinstance(trigger, datetime.timedelta):
            return str(-trigger.days)
    return "-"


if command == "make_calendar":
    name, cal_id = (args[0], args[1]) if args else ("Dates", "dates")
    client.principal().make_calendar(name=name, cal_id=cal_id)
elif command == "drop_calendar":
    calendar.delete()
elif command == "remake_calendar":
    # Deleted with everything in it, and an empty one made at the same URL.
    calendar.delete()
    answer = client.mkcalendar(calendar_url)
    if answer.status != 201:
        sys.exit("MKCALENDAR answered %d" % answer.status)
elif command == "add":
    summary, date, extra = args[0], args[1], args[2] if len(args) > 2 else ""
    end = (day(date) + datetime.timedelta(days=1)).strftime("%Y%m%d")
    body = "DTSTART;VALUE=DATE:%s\r\nDTEND;VALUE=DATE:%s\r\nSUMMARY:%s\r\n%s" % (date, end, summary, extra)
    calendar.save_event(vcalendar("phone-" + summary.replace(" ", "-"), body))
elif command == "raw":
    # UID LINES, as many pairs as given
    for uid, body in zip(args[0::2], args[1::2]):
        calendar.save_event(vcalendar(uid, body))
elif command in ("move", "rename", "alarm", "repeat"):
    event = find(args[0])
    vevent = event.vobject_instance.vevent
    if command == "move":
        start = day(args[1])
        vevent.dtstart.value = start
        for name in ("dtend", "duration"):
            while name in vevent.contents:
                del vevent.contents[name]
        vevent.add("dtend").value = start + datetime.timedelta(days=1)
    elif command == "rename":
        vevent.summary.value = args[1]
    elif command == "repeat":
        # An RRULE value, or nothing: happens once.
        vevent.contents.pop("rrule", None)
        if args[1]:
            vevent.add("rrule").value = args[1]
    else:
        # One alarm, the given number of days before the start.
        vevent.contents.pop("valarm", None)
        alarm = vevent.add("valarm")
        alarm.add("action").value = "DISPLAY"
        alarm.add("description").value = vevent.summary.value
        alarm.add("trigger").value = datetime.timedelta(days=-int(args[1]))
    event.save()
elif command == "delete":
    # One event of each summary given.
    wanted = list(args)
    for event in calendar.events():
        summary = event.vobject_instance.vevent.summary.value
        if summary in wanted:
            event.delete()
            wanted.remove(summary)
    if wanted:
        sys.exit("no event " + wanted[0])
elif command == "list":
    lines = []
    for event in calendar.events():
        vevent = event.vobject_instance.vevent
        lines.append(vevent.dtstart.value.strftime("%Y%m%d") + " " + vevent.summary.value)
    for line in sorted(lines):
        print(line)
elif command == "alarms":
    # "summary: days" of every event, sorted.
    for line in sorted(e.vobject_instance.vevent.summary.value + ": " + alarm_days(e.vobject_instance.vevent)
                       for e in calendar.events()):
        print(line)
elif command == "raw_data":
    # The stored text of each event with one of these UIDs, in their order.
    stored = {e.vobject_instance.vevent.uid.value: e.data for e in calendar.events()}
    for uid in args:
        if uid not in stored:
            sys.exit("no event with UID " + uid)
        sys.stdout.write(stored[uid])
elif command == "items":
    print(len(calendar.events()))
else:
    sys.exit("unknown command " + command)
