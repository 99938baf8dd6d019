#!/usr/bin/env python3
"""The moved slots of the slot list lie clear of the slots of the regular
series they were moved away from."""
import sys

slots = {}
moved = []
for line in open(sys.argv[1], encoding="utf-8"):
    if not line.strip() or line.lstrip().startswith("#"):
        continue
    record, where, capacity = line.split()[:3]
    original = None
    if "@" in where:
        where, original = where.split("@")
        moved.append((record, int(where), int(capacity), int(original)))
    slots[(record, int(where))] = int(capacity)

failures = 0
for record, offset, capacity, original in moved:
    for name in (12166, 12277, 12388):
        if offset <= name < offset + 1 + capacity:
            print(f"moved slot {offset} (from {original}) overlaps {name}")
            failures += 1
for name in (12166, 12277, 12388):
    if ("app", name) not in slots:
        print(f"app slot {name} is missing")
        failures += 1
if not any(o in (12160, 12211, 12262, 12313, 12364) for _, _, _, o in moved):
    print("the directory popup slots were not moved")
    failures += 1
sys.exit(1 if failures else 0)
