#!/usr/bin/env python3
"""Reference sun and moon times from PyEphem for the sun and moon tests.

Reads query lines from standard input and answers each with one line:
  event BODY rise|set LAT LON T   -> the time (seconds since 2000-01-01
                                     00:00 UT) of the body's rise or set
                                     nearest to T, or "none"
  phase first|full YEAR MONTH DAY -> the UT date of the next first quarter
                                     or full moon after that date, as
                                     "YEAR MONTH DAY HOUR"
Latitudes and longitudes in degrees, east positive. The sun is taken at
its upper limb with 34' of refraction at the horizon, the moon as PyEphem
has it by default (upper limb, refraction, topocentric).
"""
import datetime
import sys

import ephem

EPOCH = datetime.datetime(2000, 1, 1)


def to_seconds(date):
    return round((date.datetime() - EPOCH).total_seconds())


def nearest_event(body_name, which, lat, lon, t):
    observer = ephem.Observer()
    observer.lat = str(lat)
    observer.lon = str(lon)
    observer.elevation = 0
    body = ephem.Sun() if body_name == "sun" else ephem.Moon()
    if body_name == "sun":
        observer.pressure = 0
        observer.horizon = "-0:34"
    start = ephem.Date(EPOCH + datetime.timedelta(seconds=t))
    found = []
    for step in (observer.previous_rising, observer.next_rising) if which == "rise" else (
            observer.previous_setting, observer.next_setting):
        try:
            found.append(to_seconds(step(body, start=start)))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            pass
    if not found:
        return "none"
    return str(min(found, key=lambda s: abs(s - t)))


def next_phase(which, year, month, day):
    start = ephem.Date(datetime.datetime(year, month, day))
    date = (ephem.next_first_quarter_moon if which == "first" else ephem.next_full_moon)(start).datetime()
    return "%d %d %d %d" % (date.year, date.month, date.day, date.hour)


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "event":
            print(nearest_event(words[1], words[2], float(words[3]), float(words[4]), int(words[5])))
        elif words[0] == "phase":
            print(next_phase(words[1], int(words[2]), int(words[3]), int(words[4])))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
