#!/usr/bin/python3
"""Reads an iCalendar file with Python's icalendar, a parser independent of
libical, and prints for each VEVENT its SUMMARY, the dates it falls on in
2027-2069 (DTSTART, its RRULE and RDATEs) and its first alarm's trigger."""
import datetime
import sys

from dateutil.rrule import rrulestr
from icalendar import Calendar

FIRST, LAST = datetime.date(2027, 1, 1), datetime.date(2069, 12, 31)

with open(sys.argv[1], 'rb') as f:
    calendar = Calendar.from_ical(f.read())
for event in calendar.walk('VEVENT'):
    start = event.decoded('DTSTART')
    dates = {start} if FIRST <= start <= LAST else set()
    rule = event.get('RRULE')
    if rule:
        expanded = rrulestr(rule.to_ical().decode(),
                            dtstart=datetime.datetime.combine(start, datetime.time()))
        dates |= {d.date() for d in expanded.between(
            datetime.datetime.combine(FIRST, datetime.time()),
            datetime.datetime.combine(LAST, datetime.time()), inc=True)}
    rdates = event.get('RDATE', [])
    for rdate in rdates if isinstance(rdates, list) else [rdates]:
        dates |= {d.dt for d in rdate.dts if FIRST <= d.dt <= LAST}
    alarms = [c for c in event.subcomponents if c.name == 'VALARM']
    trigger = alarms[0].decoded('TRIGGER') if alarms else None
    days = -trigger.days if trigger is not None else ''
    print('%s\t%s\t%s' % (event.decoded('SUMMARY').decode('utf-8'), days,
                          ','.join(d.isoformat() for d in sorted(dates))))
