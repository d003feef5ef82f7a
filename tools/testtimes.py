"""Each test's time against its timeout, after a ctest run: the tests that took more than a
third of their timeout, and the five slowest. A test that needs most of its timeout fails
on a slower or busier machine.

usage: python3 testtimes.py RESULTS.xml PROPERTIES.json
RESULTS.xml is what ctest --output-junit wrote; PROPERTIES.json what
ctest --show-only=json-v1 prints for the same tests.
"""
import json
import sys
import xml.etree.ElementTree as ET


def timeouts(path):
    with open(path, encoding="utf-8") as f:
        tests = json.load(f)["tests"]
    out = {}
    for t in tests:
        for p in t.get("properties", []):
            if p["name"] == "TIMEOUT":
                out[t["name"]] = float(p["value"])
    return out


def main(results, properties):
    limit = timeouts(properties)
    times = []
    for case in ET.parse(results).getroot().iter("testcase"):
        times.append((float(case.get("time", 0)), case.get("name")))
    times.sort(reverse=True)
    line = "  {:7.1f} s of {:6.0f} s  {}"
    near = [(t, n) for t, n in times if n in limit and t > limit[n] / 3]
    print("tests past a third of their timeout: %d" % len(near))
    for t, n in near:
        print(line.format(t, limit[n], n))
    print("the five slowest tests:")
    for t, n in times[:5]:
        print(line.format(t, limit.get(n, 0), n))


main(*sys.argv[1:3])
